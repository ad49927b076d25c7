#pragma once

#include "runtime/CallbackList.h"

namespace Velmor {

// A shared float data asset; OnChange is raised after every real change.
class FloatVariable {
public:
    virtual ~FloatVariable() = default;

    float DefaultValue = 0.0f;

    virtual float Value() const { return value; }
    virtual void SetValue(float newValue);
    float LastChanged() const { return lastChanged; }
    CallbackList OnChange;

    // When the asset is loaded or enabled: back to the default, through the setter.
    virtual void OnActivated() { SetValue(DefaultValue); }

protected:
    float value = 0.0f;
    float lastChanged = 0.0f;
};

}  // namespace Velmor
