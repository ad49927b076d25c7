/*
 * Makes a computed variable announce changes of its two inputs, dropping its earlier subscriptions
 * before it adds new ones.
 */
#include "runtime/FloatRatioVariable.h"

namespace Velmor {

void DerivedFloatVariable::OnActivated() {
    for (const auto& subscription : subscriptions) {
        subscription.List->Remove(subscription.Id);
    }
    subscriptions.clear();
    for (FloatReference* input : {&InputA(), &InputB()}) {
        // A constant input has no list to join.
        if (CallbackList* list = input->OnChange()) {
            subscriptions.push_back({list, list->Add([this] { ComponentsChanged(); })});
        }
    }
}

}  // namespace Velmor
