/*
 * Lends out copies of a template, moving each between `available` and `taken`. OnCreated stocks
 * inactive copies, Get activates one and clears its trails, and Free switches it off and puts it
 * back under the pool's object.
 */
#include "runtime/Pool.h"

#include <algorithm>

#include "engine/Host.h"
#include "engine/Logger.h"
#include "runtime/ExtendSceneObject.h"

namespace Velmor {

void Pool::OnCreated() {
    // A negative Count is raised to 0 first, as the cast would turn it into a huge size.
    available.reserve(static_cast<std::size_t>(std::max(0, Count)));
    taken.reserve(static_cast<std::size_t>(std::max(0, Count)));
    for (int i = 0; i < Count; ++i) {
        if (Engine::SceneObject* copy = MakeCopy()) {
            copy->SetActive(false);
            available.emplace_back(copy);
        }
    }
}

Engine::SceneObject* Pool::MakeCopy() {
    if (Template == nullptr) {
        Engine::Logger::Error("Pool without a template on " + Object().Name());
        return nullptr;
    }
    return &GetHost().Instantiate(*Template, &Object());
}

Engine::SceneObject* Pool::Get() {
    // Copies destroyed by someone else are forgotten rather than handed out.
    std::erase_if(available, [](const auto& ref) { return !ref || ref->IsDestroyed(); });
    if (available.empty()) {
        Engine::SceneObject* copy = MakeCopy();
        if (copy == nullptr) {
            return nullptr;
        }
        copy->SetActive(false);
        available.emplace_back(copy);
    }
    // Taken from the front while Free adds at the back, so the copy that has waited longest goes
    // first.
    Engine::SceneObject* copy = available.front().Get();
    available.erase(available.begin());
    taken.emplace_back(copy);
    copy->SetActive(true);
    // Must follow the activation, because Clear skips trails that are not active.
    ExtendSceneObject::Clear(*copy);
    return copy;
}

void Pool::Free(Engine::SceneObject& object) {
    auto same = [&object](const auto& ref) { return ref.Get() == &object; };
    // Checked first, so a copy freed twice is not listed twice and then handed to two users.
    if (std::any_of(available.begin(), available.end(), same)) {
        Engine::Logger::Warning("Object alredy freed");
        return;
    }
    auto it = std::find_if(taken.begin(), taken.end(), same);
    if (it == taken.end()) {
        Engine::Logger::Warning("Object " + object.Name() + " was not taken from this pool");
        return;
    }
    taken.erase(it);
    available.emplace_back(&object);
    object.SetActive(false);
    object.SetParent(&Object(), true);
}

}  // namespace Velmor
