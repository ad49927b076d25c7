#pragma once

#include <vector>

#include "runtime/FloatReference.h"

namespace Velmor {

// Base of the read-only variables computed from two references.
class DerivedFloatVariable : public FloatVariable {
public:
    void SetValue(float) override {}
    void ComponentsChanged() { OnChange.Invoke(); }
    // Subscribes to both inputs; activating again does not subscribe twice.
    void OnActivated() override;

protected:
    virtual FloatReference& InputA() = 0;
    virtual FloatReference& InputB() = 0;

private:
    struct Subscription {
        CallbackList* List;
        int Id;
    };
    std::vector<Subscription> subscriptions;
};

class FloatRatioVariable : public DerivedFloatVariable {
public:
    FloatReference Divident;
    FloatReference Divisor;
    // A divisor of 0 gives an infinite (or, for 0 / 0, undefined) value.
    float Value() const override { return Divident.Value() / Divisor.Value(); }

protected:
    FloatReference& InputA() override { return Divident; }
    FloatReference& InputB() override { return Divisor; }
};

}  // namespace Velmor
