/*
 * Holds the length in centimetres and scales it at each read, so 0.5 cm reads as 94.4882 gesture
 * units.
 */
#include "match/input/MeasureVariable.h"

#include "match/input/TouchInput.h"

namespace Velmor {

float MeasureVariable::Value() const {
    return ValueInCm * TouchInput::GestureUnitsPerCm;
}

void MeasureVariable::SetValue(float centimetres) {
    ValueInCm = centimetres;
    FloatVariable::SetValue(centimetres);
}

}  // namespace Velmor
