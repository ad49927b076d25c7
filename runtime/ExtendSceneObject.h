#pragma once

#include "engine/SceneObject.h"

namespace Velmor {

struct ExtendSceneObject {
    static void SetLayerRecursively(Engine::SceneObject& object, int layer);
    // Clears the trail of every active trail renderer on the object and below it.
    static void Clear(Engine::SceneObject& object);
};

struct ExtendTransform {
    static void Reset(Engine::Transform& transform);
    static Engine::Transform* DeepFind(Engine::Transform& parent, std::string_view name);
};

}  // namespace Velmor
