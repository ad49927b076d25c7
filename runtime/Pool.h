#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace Velmor {

// Keeps ready-made copies of a template; grows by one whenever it runs dry and never shrinks.
class Pool : public Engine::Component {
public:
    Engine::SceneObject* Template = nullptr;
    int Count = 0;

    Engine::SceneObject* Get();
    template <class T>
    T* Get() {
        Engine::SceneObject* copy = Get();
        return copy != nullptr ? copy->GetComponent<T>() : nullptr;
    }
    void Free(Engine::SceneObject& object);
    void Free(Engine::Component& component) { Free(component.Object()); }

    std::size_t AvailableCount() const { return available.size(); }
    std::size_t TakenCount() const { return taken.size(); }

protected:
    void OnCreated() override;

private:
    Engine::SceneObject* MakeCopy();
    std::vector<Engine::Ref<Engine::SceneObject>> available;
    std::vector<Engine::Ref<Engine::SceneObject>> taken;
};

}  // namespace Velmor
