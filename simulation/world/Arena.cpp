#include "simulation/world/Arena.h"

#include <stdexcept>

#include "simulation/content/ColliderListData.h"
#include "simulation/fighter/FighterBody.h"
#include "simulation/physics/CollisionRules.h"

namespace Velmor {

namespace {
constexpr int WallCount = 12;
constexpr float WallStep = 0.5235988f;   // pi / 6
constexpr float WallStart = 0.2617994f;  // pi / 12
constexpr float WallDistance = 7.2f;
// As wide as a 45-degree arc at the wall distance, so neighbours overlap; 6 deep, so the
// inner face lies at the arena radius.
constexpr float WallWidth = 7.2f * 1.5f * 0.5235988f;
constexpr float WallHeight = 6.0f;
constexpr float WallDepth = 6.0f;
}  // namespace

Physics::CollisionGroup Arena::FloorCollisionGroup() {
    static const Physics::CollisionGroup group = Physics::CollisionGroup::Create();
    return group;
}

Physics::CollisionGroup Arena::WallCollisionGroup() {
    static const Physics::CollisionGroup group = Physics::CollisionGroup::Create();
    return group;
}

Arena::Arena(const ColliderListData& colliders) {
    // The table is process-wide: every world defines the same rules again, in one locked batch.
    Physics::CollisionRules::DefineNeverCollide({
        {FloorCollisionGroup(), WallCollisionGroup()},
        {FloorCollisionGroup(), FighterBody::PlayerCollisonGroup()},
        {FighterBody::HitboxCollisionGroup(), FighterBody::HitboxCollisionGroup()},
        {FighterBody::HitboxCollisionGroup(), FighterBody::EmissionCollisionGroup()},
    });

    const BoxColliderData* floorData = colliders.GetBoxCollider("Floor");
    if (floorData == nullptr) {
        throw std::invalid_argument("The collider list has no box \"Floor\"");
    }
    // The record's Length is the floor's height and its Height the floor's depth.
    floor = std::make_unique<Physics::BoxEntity>(
        btVector3(floorData->Width, floorData->Length, floorData->Height));
    floor->SetPosition(floorData->Position);
    floor->Tag = "Floor";
    floor->SetOrientation(floorData->Rotation);
    floor->SetGroup(FloorCollisionGroup());
    floor->SetStatic(true);
    moveSpace.Add(*floor);

    walls.reserve(WallCount);
    for (int i = 0; i < WallCount; ++i) {
        const btQuaternion rotation(btVector3(0.0f, 1.0f, 0.0f),
                                    static_cast<float>(i) * WallStep + WallStart);
        auto wall = std::make_unique<Physics::BoxEntity>(btVector3(WallWidth, WallHeight, WallDepth));
        wall->SetPosition(btVector3(0.0f, 3.0f, 0.0f) +
                          quatRotate(rotation, btVector3(0.0f, 0.0f, -WallDistance)));
        wall->Tag = "Wall";
        wall->SetOrientation(rotation);
        wall->SetGroup(WallCollisionGroup());
        wall->SetStatic(true);
        moveSpace.Add(*wall);
        walls.push_back(std::move(wall));
    }
}

void Arena::UpdateSpaces() {
    attackSpace.Update();
    moveSpace.Update();
}

}  // namespace Velmor
