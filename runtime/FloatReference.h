#pragma once

#include "runtime/FloatVariable.h"

namespace Velmor {

// A float field that holds either a constant or a shared variable.
struct FloatReference {
    bool UseConstant = true;
    float ConstantValue = 0.0f;
    FloatVariable* Variable = nullptr;

    float Value() const { return UseConstant || Variable == nullptr ? ConstantValue : Variable->Value(); }
    // On a variable the change is announced once by the variable and once more here.
    void SetValue(float value) {
        if (UseConstant || Variable == nullptr) {
            ConstantValue = value;
            return;
        }
        if (Variable->Value() != value) {
            Variable->SetValue(value);
            Variable->OnChange.Invoke();
        }
    }
    // The variable's callbacks; none for a constant.
    CallbackList* OnChange() const {
        return UseConstant || Variable == nullptr ? nullptr : &Variable->OnChange;
    }
    float LastChanged() const { return UseConstant || Variable == nullptr ? 0.0f : Variable->LastChanged(); }
    operator float() const { return Value(); }
};

}  // namespace Velmor
