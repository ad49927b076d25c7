/*
 * Holds collider shapes as plain data, grouped in one list per shape, with lookup by name within a
 * list. The same name may therefore stand in two lists without a clash. Nothing is checked here,
 * so sizes and indices are whatever was filled in.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

namespace Velmor {

struct ColliderData {
    std::string Name;
    btVector3 Position{0.0f, 0.0f, 0.0f};
    // The identity rotation, as btQuaternion takes x, y, z, w; four zeros would be no rotation at
    // all.
    btQuaternion Rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

struct BoxColliderData : ColliderData {
    float Width = 0.0f;
    float Length = 0.0f;
    float Height = 0.0f;
};

struct CapsuleColliderData : ColliderData {
    float Length = 0.0f;
    float Radius = 0.0f;
};

struct MeshColliderData : ColliderData {
    std::vector<btVector3> Vertices;
    // Positions in Vertices, counted from zero, three in a row for each triangle.
    std::vector<std::int32_t> Indices;
};

struct SphereColliderData : ColliderData {
    float Radius = 0.0f;
};

// The named colliders of the arena and the fighters. Lookups are exact and case-sensitive
// and give nullptr for a missing name.
class ColliderListData {
public:
    std::vector<BoxColliderData> BoxColliders;
    std::vector<CapsuleColliderData> CapsuleColliders;
    std::vector<MeshColliderData> MeshColliders;
    std::vector<SphereColliderData> SphereColliders;

    const BoxColliderData* GetBoxCollider(std::string_view name) const { return Find(BoxColliders, name); }
    const CapsuleColliderData* GetCapsuleCollider(std::string_view name) const {
        return Find(CapsuleColliders, name);
    }
    const MeshColliderData* GetMeshCollider(std::string_view name) const { return Find(MeshColliders, name); }
    const SphereColliderData* GetSphereCollider(std::string_view name) const {
        return Find(SphereColliders, name);
    }

private:
    // The first of several equal names wins. The pointer aims into the vector, so adding or
    // removing colliders can leave it dangling.
    template <typename T>
    static const T* Find(const std::vector<T>& list, std::string_view name) {
        for (const T& collider : list) {
            if (collider.Name == name) {
                return &collider;
            }
        }
        return nullptr;
    }
};

}  // namespace Velmor
