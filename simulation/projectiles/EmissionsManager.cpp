/*
 * Keeps one fighter's live projectiles in an ordered list of pointers to objects borrowed from two
 * pools. Add builds a snapshot from a request, FromSnapshot puts it into a borrowed object, Tick
 * steps the list and hands expired objects back, and Events derives this tick's muzzle and
 * explosion events from the snapshots. Sync replaces the list from a remote one, reusing objects
 * with the same identity. Release returns an object to its pool but leaves the list alone, so the
 * callers take it out themselves. SetupPhysics comes before the first Add, while the pools still
 * hold their objects.
 */
#include "simulation/projectiles/EmissionsManager.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "core/math/ExtendVector.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/FighterBody.h"
#include "simulation/fighter/Player.h"
#include "simulation/world/Game.h"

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
    synced.reserve(ListCapacity);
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
    // With a level forward of (0, 0, 1) and up as (0, 1, 0), a grenade leaves at 45 degrees with
    // about 5.66 in y and z; a rocket keeps its whole 6 in z.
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
    // The latest end if nothing else happens: launched at tick 200, it is dead at 300 and leaves
    // the list at 400.
    snapshot.DeathTick = time.CurrentTick + Emission::DefaultLifeTime;
    snapshot.PlayerAction = data.PlayerAction;
    snapshot.AlreadyHit = false;

    // Not yet in the list, so FindLive can match only an older projectile; a repeated request
    // gives the object straight back.
    Emission& emission = FromSnapshot(snapshot);
    if (FindLive(emission.Identifier()) != nullptr) {
        Release(emission);
        return;
    }
    Emissions.push_back(&emission);
}

void EmissionsManager::Tick(const Gameplay::GameTime& time) {
    // Backwards, so erasing an entry shifts just those already stepped.
    for (std::size_t i = Emissions.size(); i-- > 0;) {
        Emission* emission = Emissions[i];
        emission->Tick(time);
        if (emission->Expired) {
            Release(*emission);
            Emissions.erase(Emissions.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Call after Tick, since a grenade writes ExplodeTick in its step. Events are derived anew from
// state, so nothing is queued that a restore would have to undo.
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
            // Back along the ground towards where it came from: speed (3, 5, -4) gives (-0.6, 0,
            // 0.8).
            event.Direction = ExtendVector3::Normalized(btVector3(-s.Speed.x(), 0.0f, -s.Speed.z()));
        } else {
            continue;
        }
        events.push_back(event);
    }
    return events;
}

// The owner's Time must already stand at the restored tick. With A and B live and B and C remote,
// synced becomes B and null, A is released, C gets an object, and the list ends as B, C.
void EmissionsManager::Sync(const std::vector<EmissionSnapshot>& remote) {
    for (const EmissionSnapshot& snapshot : remote) {
        CheckType(snapshot.EmissionType);
    }
    // In the remote list's order: the order is part of the state (stepping, events, snapshots).
    synced.clear();
    for (const EmissionSnapshot& snapshot : remote) {
        const EmissionIdentifier id = EmissionIdentifier::Of(snapshot);
        Emission* live = nullptr;
        for (Emission* emission : Emissions) {
            // One object serves one remote entry; a repeated identity gets an object of its own.
            if (emission->Identifier() == id &&
                std::find(synced.begin(), synced.end(), emission) == synced.end()) {
                live = emission;
                break;
            }
        }
        if (live != nullptr) {
            live->Sync(snapshot);
        }
        synced.push_back(live);
    }
    // Whatever the remote list no longer holds goes back to its pool before new objects are
    // taken, so a full pool is not grown for nothing.
    for (Emission* emission : Emissions) {
        if (std::find(synced.begin(), synced.end(), emission) == synced.end()) {
            Release(*emission);
        }
    }
    for (std::size_t i = 0; i < synced.size(); ++i) {
        if (synced[i] == nullptr) {
            synced[i] = &FromSnapshot(remote[i]);
        }
    }
    Emissions.swap(synced);
    synced.clear();
    for (Emission* emission : Emissions) {
        // Overrides the switched-on collider that Get left, for instance on a dead projectile.
        emission->Restore(player->Time.CurrentTick);
    }
}

Emission& EmissionsManager::FromSnapshot(const EmissionSnapshot& snapshot) {
    Emission& emission = PoolFor(snapshot.EmissionType).Get();
    emission.Sync(snapshot);
    // Ordered by identity rather than by which pool object it got: after every fighter volume,
    // then by owner, type, action start tick and index.
    const std::uint64_t ownerSlot = player->Game != nullptr && player->Game->Player1.get() == player ? 0 : 1;
    // Bits from the top: 63 set, 62 owner, 60 and 61 type, 16 to 47 tick, 0 to 15 index. Tick 312
    // and index 1 fill the low part with 312 * 65536 + 1 = 20447233. The owner bit comes from the
    // player, as PlayerIndex is 0 for whatever Add spawns.
    emission.SetOrderKey(
        (1ull << 63) | (ownerSlot << 62) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(snapshot.EmissionType) & 3u) << 60) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(snapshot.ActionStartTick)) << 16) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(snapshot.Index)) & 0xFFFFu));
    return emission;
}

// Get sets OwnerPool; the lookup by type covers an object that has none.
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
    // Dead projectiles stay listed until they expire, so the flag is tested too. A grenade that
    // has just hit something counts until its next life check.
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
