/*
 * Stores a changed value and its time (0 without a host) before raising OnChange, so callbacks
 * read the new state.
 */
#include "runtime/FloatVariable.h"

#include "engine/Host.h"
#include "engine/Time.h"

namespace Velmor {

void FloatVariable::SetValue(float newValue) {
    if (newValue == value) {
        return;
    }
    value = newValue;
    Engine::Host* host = Engine::Host::Current();
    lastChanged = host != nullptr ? static_cast<float>(host->GetTime().RealtimeSinceStartup()) : 0.0f;
    OnChange.Invoke();
}

}  // namespace Velmor
