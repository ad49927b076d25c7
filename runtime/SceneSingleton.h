/*
 * Gives each component type T one registered instance, held in a slot of its own. OnCreated fills
 * the slot and OnTeardown empties it; Instance and HasInstance read it and search the current host
 * when it is empty.
 */
#pragma once

#include <stdexcept>
#include <string>

#include "engine/Host.h"
#include "engine/Logger.h"
#include "engine/TypeName.h"

namespace Velmor {

// Base of single-instance scene components: `class Battle : public SceneSingleton<Battle>`.
// A newer instance replaces the registered one; derived creation hooks call this one first.
template <class T>
class SceneSingleton : public Engine::Component {
public:
    static T& Instance() {
        if (!HasInstance()) {
            throw std::logic_error("There is no " + std::string(Engine::TypeName<T>()) + "!");
        }
        // HasInstance has filled the slot by now, even if the instance came from the search.
        return *slot;
    }

    static bool HasInstance() {
        if (slot) {
            return true;
        }
        if (T* found = Search()) {
            // Kept, so later calls need no search while the reference holds.
            slot = found;
            return true;
        }
        return false;
    }

    static void ResetForTests() { slot = {}; }

protected:
    void OnCreated() override {
        T* self = static_cast<T*>(this);
        // Registering the same instance again is no error, as a search may have stored it already.
        if (T* registered = slot.Get(); registered != nullptr && registered != self) {
            Engine::Logger::Error("There are two instances of " + std::string(Engine::TypeName<T>()) + "!");
        }
        slot = self;
    }

    void OnTeardown() override {
        // If B has replaced A, the teardown of A leaves B registered.
        if (slot.Get() == static_cast<T*>(this)) {
            slot = {};
        }
    }

private:
    static T* Search() {
        Engine::Host* host = Engine::Host::Current();
        return host != nullptr ? host->FindObjectOfType<T>() : nullptr;
    }

    static inline Engine::Ref<T> slot;
};

}  // namespace Velmor
