/*
 * Reads as the smaller of two references, computed afresh on each call, while the base class
 * passes on their change notices.
 */
#pragma once

#include <algorithm>

#include "runtime/FloatRatioVariable.h"

namespace Velmor {

class MinFloatVariable : public DerivedFloatVariable {
public:
    FloatReference First;
    FloatReference Second;
    float Value() const override { return std::min(First.Value(), Second.Value()); }

protected:
    FloatReference& InputA() override { return First; }
    FloatReference& InputB() override { return Second; }
};

}  // namespace Velmor
