#pragma once

#include <cstddef>
#include <string_view>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace Velmor::Engine {

class SceneObject;

// Placement of a scene object relative to its parent; the hierarchy itself lives in SceneObject.
class Transform {
public:
    explicit Transform(SceneObject& object) : object(object) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return object; }
    Transform* Parent() const;
    std::size_t ChildCount() const;
    Transform& GetChild(std::size_t index) const;
    // Direct lookup under this transform; "a/b" walks down by name.
    Transform* Find(std::string_view path) const;
    void SetParent(Transform* parent, bool keepWorldPlacement = true);

    Vector3 LocalPosition;
    Quaternion LocalRotation;
    Vector3 LocalScale = Vector3::One();

    Vector3 Position() const;
    Quaternion Rotation() const;
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 LossyScale() const;

private:
    SceneObject& object;
};

}  // namespace Velmor::Engine
