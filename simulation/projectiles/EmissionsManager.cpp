#include "simulation/projectiles/EmissionsManager.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "core/math/ExtendVector.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/FighterBody.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

namespace {

constexpr std::size_t ListCapacity = 10;
constexpr float RocketSpeed = 6.0f;
constexpr float GrenadeSpeed = 8.0f;

float RadiusOf(const Player& player, const char* name) {
    const SphereColliderData* sphere = player.GameDataHolder().Colliders.GetSphereCollider(name);
    if (sphere == nullptr) {
        throw std::invalid_argument(std::string("Missing collider ") + name);
    }
    return sphere->Radius;
}

}  // namespace

EmissionsManager::EmissionsManager(Velmor::Player& playerIn)
    : player(&playerIn), grenadePool(MaxGrenadeCount, playerIn), rocketPool(MaxRocketCount, playerIn) {
    Emissions.reserve(ListCapacity);
    events.reserve(ListCapacity);
}

EmissionsManager::~EmissionsManager() = default;

void EmissionsManager::CheckType(EmissionType type) {
    if (type != EmissionType::Grenade && type != EmissionType::Rocket) {
        const std::string_view name = EnumName(type);
        throw std::invalid_argument(
            "Unhandled emission type " +
            (name.empty() ? std::to_string(static_cast<std::int32_t>(type)) : std::string(name)));
    }
}

void EmissionsManager::SetupPhysics(Physics::CollisionSpace& space) {
    std::array<Physics::Collidable*, 2> exempt{};
    if (FighterBody* body = player->Body()) {
        const auto hurt = body->HurtboxColliders();
        for (std::size_t i = 0; i < hurt.size(); ++i) {
            exempt[i] = hurt[i]->Collider();
        }
    }
    const Physics::CollisionGroup group = FighterBody::EmissionCollisionGroup();
    grenadePool.SetupPhysics(space, RadiusOf(*player, "ClientGrenade"), group, exempt);
    rocketPool.SetupPhysics(space, RadiusOf(*player, "ClientRocket"), group, exempt);
}

void EmissionsManager::UpdateColliders() {
    for (Emission* emission : Emissions) {
        emission->UpdateColliders();
    }
}

IEmissionPool& EmissionsManager::PoolFor(EmissionType type) {
    CheckType(type);
    if (type == EmissionType::Grenade) {
        return grenadePool;
    }
    return rocketPool;
}

Emission* EmissionsManager::FindLive(const EmissionIdentifier& id) const {
    for (Emission* emission : Emissions) {
        if (emission->Identifier() == id) {
            return emission;
        }
    }
    return nullptr;
}

void EmissionsManager::Add(const Gameplay::GameTime& time, const Simulation::EmissionData& data) {
    CheckType(data.EmissionType);
    const btVector3 direction = ExtendVector3::Normalized(player->Forward());
    EmissionSnapshot snapshot;
    snapshot.Speed = data.EmissionType == EmissionType::Rocket
                         ? RocketSpeed * direction
                         : GrenadeSpeed * ExtendVector3::Normalized(direction + ExtendVector3::Up());
    snapshot.PlayerIndex = 0;
    snapshot.EmissionType = data.EmissionType;
    snapshot.ActionStartTick = data.Tick;
    snapshot.Index = data.Index;
    const FighterBody* body = player->Body();
    snapshot.StartPosition = body != nullptr ? body->LeftWeaponCollider.Position() : player->Position;
    snapshot.StartTick = time.CurrentTick;
    snapshot.ExplodeTick = -1;
    snapshot.DeathTick = time.CurrentTick + Emission::DefaultLifeTime;
    snapshot.PlayerAction = data.PlayerAction;
    snapshot.AlreadyHit = false;

    Emission& emission = FromSnapshot(snapshot);
    if (FindLive(emission.Identifier()) != nullptr) {
        Release(emission);
        return;
    }
    Emissions.push_back(&emission);
}

void EmissionsManager::Tick(const Gameplay::GameTime& time) {
    for (std::size_t i = Emissions.size(); i-- > 0;) {
        Emission* emission = Emissions[i];
        emission->Tick(time);
        if (emission->Expired) {
            Release(*emission);
            Emissions.erase(Emissions.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

const std::vector<PlayerEventData>& EmissionsManager::Events() {
    events.clear();
    const std::int32_t now = player->Time.CurrentTick;
    for (const Emission* emission : Emissions) {
        const EmissionSnapshot& s = emission->Snapshot;
        PlayerEventData event;
        event.StartTime = Gameplay::GameTime::TickTime(now);
        if (now == s.StartTick) {
            event.Name = PlayerEventName::Muzzle;
            event.PlayerAction = PlayerAction::None;
            event.Position = s.StartPosition;
            event.Direction = ExtendVector3::Normalized(s.Speed);
        } else if (emission->ExplodesAt(now)) {
            event.Name = PlayerEventName::Explode;
            event.PlayerAction = s.PlayerAction;
            event.Position = emission->TransformTree ? emission->TransformTree->Position() : s.StartPosition;
            event.Direction = ExtendVector3::Normalized(btVector3(-s.Speed.x(), 0.0f, -s.Speed.z()));
        } else {
            continue;
        }
        events.push_back(event);
    }
    return events;
}

void EmissionsManager::Sync(const std::vector<EmissionSnapshot>& remote) {
    for (const EmissionSnapshot& snapshot : remote) {
        CheckType(snapshot.EmissionType);
    }
    const auto inRemote = [&](const EmissionIdentifier& id) {
        return std::any_of(remote.begin(), remote.end(),
                           [&](const EmissionSnapshot& s) { return EmissionIdentifier::Of(s) == id; });
    };
    for (std::size_t i = Emissions.size(); i-- > 0;) {
        if (!inRemote(Emissions[i]->Identifier())) {
            Remove(*Emissions[i]);
        }
    }
    for (const EmissionSnapshot& snapshot : remote) {
        if (Emission* live = FindLive(EmissionIdentifier::Of(snapshot))) {
            live->Sync(snapshot);
        } else {
            Emissions.push_back(&FromSnapshot(snapshot));
        }
    }
    // The live list takes the remote order: projectiles are stepped, hit and written in list
    // order, so a restored fighter must hold them as the original did.
    std::size_t next = 0;
    for (const EmissionSnapshot& snapshot : remote) {
        const EmissionIdentifier id = EmissionIdentifier::Of(snapshot);
        for (std::size_t j = next; j < Emissions.size(); ++j) {
            if (Emissions[j]->Identifier() == id) {
                std::swap(Emissions[next], Emissions[j]);
                ++next;
                break;
            }
        }
    }
    for (Emission* emission : Emissions) {
        emission->Restore(player->Time.CurrentTick);
    }
}

Emission& EmissionsManager::FromSnapshot(const EmissionSnapshot& snapshot) {
    Emission& emission = PoolFor(snapshot.EmissionType).Get();
    emission.Sync(snapshot);
    return emission;
}

void EmissionsManager::Release(Emission& emission) {
    if (emission.OwnerPool != nullptr) {
        emission.OwnerPool->Release(emission);
    } else {
        PoolFor(emission.Type()).Release(emission);
    }
}

void EmissionsManager::Remove(Emission& emission) {
    Release(emission);
    std::erase(Emissions, &emission);
}

bool EmissionsManager::HasActiveGrenade() const {
    return std::any_of(Emissions.begin(), Emissions.end(),
                       [](const Emission* e) { return e->Type() == EmissionType::Grenade && !e->Dead; });
}

void EmissionsManager::Clear() {
    for (Emission* emission : Emissions) {
        Release(*emission);
    }
    Emissions.clear();
}

}  // namespace Velmor
