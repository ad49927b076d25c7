#pragma once

#include "runtime/FloatVariable.h"

namespace Velmor {

// A shared length kept in centimetres and read in gesture units, the unit the recognizer measures
// touches in, so a threshold set in centimetres means the same on every screen.
class MeasureVariable : public FloatVariable {
public:
    float ValueInCm = 0.0f;

    float Value() const override;
    // Takes a length in centimetres.
    void SetValue(float centimetres) override;
    void SetValueInCm(float centimetres) { SetValue(centimetres); }
    void OnActivated() override {
        DefaultValue = ValueInCm;
        FloatVariable::OnActivated();
    }
};

}  // namespace Velmor
