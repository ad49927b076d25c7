/*
 * Tests a fighter's projectiles by driving its EmissionsManager directly, without playing the move
 * that would launch them. A projectile enters the list through Add, from a request, or through
 * Sync, which makes the list match a set of records. TickManager then moves and ages it, and
 * Collide lets it meet fighters and other projectiles. Objects come from one pool per type and go
 * back when they leave the list. The last test checks the bit layout of the record.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"
#include "simulation/fighter/Player.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/states/AttackState.h"
#include "tests/simulation/moves/MovesFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

// `actionTick` is the tick at which the move began, not the launch tick, which Add takes from the
// time passed to it. Type, index and this tick are what tells one request of a fighter from
// another.
Simulation::EmissionData Request(EmissionType type, std::int32_t index, std::int32_t actionTick) {
    Simulation::EmissionData data;
    data.PlayerId = 1;
    data.EmissionType = type;
    data.Index = index;
    data.Tick = actionTick;
    data.PlayerAction =
        type == EmissionType::Rocket ? PlayerAction::RocketAttack : PlayerAction::GrenadeAttack;
    return data;
}

Gameplay::GameTime At(std::int32_t tick) {
    Gameplay::GameTime time;
    time.CurrentTick = tick;
    return time;
}

// The manager's part of the fighter's tick at `tick`.
void TickManager(Player& player, std::int32_t tick) {
    player.Time = At(tick);
    player.EmissionsManager->Tick(player.Time);
}

// Makes the record of a projectile in flight, ready for Sync. ExplodeTick -1 stands for not
// exploded yet.
EmissionSnapshot Snapshot(EmissionType type, std::int32_t index, const btVector3& start,
                          std::int32_t startTick) {
    EmissionSnapshot s;
    s.EmissionType = type;
    // Keeps the start of the move apart from the launch, so a mix-up of the two ticks would show.
    s.ActionStartTick = startTick - 12;
    s.Index = index;
    s.StartPosition = start;
    s.StartTick = startTick;
    s.ExplodeTick = -1;
    s.DeathTick = startTick + Emission::DefaultLifeTime;
    s.PlayerAction = type == EmissionType::Rocket ? PlayerAction::RocketAttack : PlayerAction::GrenadeAttack;
    // A rocket flies level at 6 units per second. A grenade leaves at 45 degrees with speed 8,
    // which is about 5.66 upward and 5.66 forward.
    s.Speed = type == EmissionType::Rocket ? btVector3(0, 0, 6) : 8.0f * btVector3(0, 1, 1).normalized();
    return s;
}

bool HasEvent(const std::vector<PlayerEventData>& events, PlayerEventName name) {
    for (const PlayerEventData& e : events) {
        if (e.Name == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(Projectiles, RocketLivesAHundredTicksAndIsRemovedAHundredLater) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    EmissionsManager& manager = *p1.EmissionsManager;
    constexpr std::int32_t L = 10;
    p1.Time = At(L);
    manager.Add(p1.Time, Request(EmissionType::Rocket, 0, 3));
    ASSERT_EQ(manager.Emissions.size(), 1u);
    // The reference stays usable only while the rocket is in the list, which the ASSERT inside the
    // loop guards.
    const Emission& rocket = *manager.Emissions.front();
    EXPECT_EQ(rocket.Snapshot.DeathTick, L + 100);
    EXPECT_TRUE(HasEvent(manager.Events(), PlayerEventName::Muzzle));
    // Covers ticks 10 to 209. The rocket can hit up to tick 109, is dead from 110, and stays in
    // the list as a dead entry until it is removed at 210.
    for (std::int32_t tick = L; tick < L + 200; ++tick) {
        TickManager(p1, tick);
        ASSERT_EQ(manager.Emissions.size(), 1u) << tick;
        EXPECT_EQ(rocket.Dead, tick >= L + 100) << tick;
        EXPECT_EQ(rocket.IsHitActive(), tick < L + 100) << tick;
    }
    // Straight along the launch speed.
    const btVector3 start = rocket.Snapshot.StartPosition;
    // The position on the launch tick is the start itself, so the last live tick, 99 ticks later,
    // is the last move: 99 / 60 * 6 = 9.9 units. The dead rocket then stays where it is.
    EXPECT_NEAR(
        rocket.TransformTree->Position().distance(start + rocket.Snapshot.Speed * (99 * 0.016666666f)), 0.0f,
        1e-4f);
    // The references into the list must not be used after this call, since the rocket goes back to
    // its pool.
    TickManager(p1, L + 200);
    EXPECT_TRUE(manager.Emissions.empty());
    EXPECT_EQ(manager.RocketPool().FreeCount(), 10u);
}

TEST(Projectiles, GrenadeArcsLandsLiesAndBlasts) {
    // Both functions take upward speed and starting height and count ticks from the launch. The
    // grenade lies on the floor for 81 - 46 = 35 ticks before it blasts.
    EXPECT_EQ(Grenade::FloorTick(8.0f * 0.70710677f, 1.5f), 46.0f);
    EXPECT_EQ(Grenade::ExplodeTick(8.0f * 0.70710677f, 1.5f), 81.0f);

    auto game = NewGame();
    Player& p1 = *game->Player1;
    EmissionsManager& manager = *p1.EmissionsManager;
    constexpr std::int32_t L = 20;
    p1.Time = At(L);
    // Starting height and speed are those of the two calculations above, so their results apply to
    // this grenade.
    manager.Sync({Snapshot(EmissionType::Grenade, 0, {0, 1.5f, 0}, L)});
    ASSERT_EQ(manager.Emissions.size(), 1u);
    const Emission& grenade = *manager.Emissions.front();
    btVector3 landed;
    // `d` counts ticks since the launch. The flight ends at 46, the blast begins at 82, and the
    // grenade is dead from 93.
    for (std::int32_t d = 0; d <= 93; ++d) {
        TickManager(p1, L + d);
        const btVector3 position = grenade.TransformTree->Position();
        const float scale = grenade.TransformTree->Scale().x();
        // On the landing tick the grenade is still slightly above the floor. From the next tick
        // its height is exactly 0 and its forward position no longer changes.
        if (d == 46) {
            landed = position;
            EXPECT_GT(position.y(), 0.0f);
        }
        if (d > 46 && d < 93) {
            EXPECT_EQ(position.y(), 0.0f) << d;
            EXPECT_EQ(position.z(), landed.z()) << d;
        }
        if (d <= 81) {
            EXPECT_EQ(scale, 1.0f) << d;
        } else if (d <= 91) {
            // The blast grows by a constant factor per tick, from 1 at 81 to 20 at 91. Halfway, at
            // 86, the scale is the square root of 20, about 4.47.
            EXPECT_NEAR(scale, std::pow(20.0f, (d - 81) / 10.0f), 1e-3f) << d;
        }
        // The tick is written into the record when the blast begins and stays there, while the
        // Explode event is raised on that one tick.
        EXPECT_EQ(grenade.Snapshot.ExplodeTick, d >= 82 ? L + 82 : -1) << d;
        EXPECT_EQ(grenade.Dead, d >= 93) << d;
        EXPECT_EQ(p1.EmissionsManager->HasActiveGrenade(), d < 93) << d;
        EXPECT_EQ(HasEvent(manager.Events(), PlayerEventName::Explode), d == 82) << d;
    }
    // The blast replaces the default end of life with a tick 10 after its beginning. The grenade
    // turns dead one tick after this value, whereas the rocket above is dead on its DeathTick
    // itself.
    EXPECT_EQ(grenade.Snapshot.DeathTick, L + 92);
}

TEST(Projectiles, OneProjectilePerIdentity) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    EmissionsManager& manager = *p1.EmissionsManager;
    // A clip lasting three ticks asks three times with one identity.
    for (std::int32_t tick = 30; tick < 33; ++tick) {
        p1.Time = At(tick);
        // The current tick differs in each call but the start of the move stays 18, so the second
        // and third request add nothing and take nothing from the pool.
        manager.Add(p1.Time, Request(EmissionType::Rocket, 0, 18));
    }
    EXPECT_EQ(manager.Emissions.size(), 1u);
    EXPECT_EQ(manager.RocketPool().FreeCount(), 9u);
    // Another index of the same move, and the same index of a later start, are new.
    manager.Add(p1.Time, Request(EmissionType::Rocket, 1, 18));
    manager.Add(p1.Time, Request(EmissionType::Rocket, 0, 25));
    EXPECT_EQ(manager.Emissions.size(), 3u);
    EXPECT_EQ(manager.RocketPool().FreeCount(), 7u);
    // The parts are the owner's index, the type, the start of the move and the index within the
    // move. PlayerId 1 appears here as index 0.
    EXPECT_EQ(manager.Emissions[1]->Identifier().ToString(), "0 Rocket 18 1");
}

TEST(Projectiles, PoolGrowsInsteadOfRunningDry) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    EmissionsManager& manager = *p1.EmissionsManager;
    p1.Time = At(5);
    // A new index each time makes 13 different projectiles, three more than the pool holds at
    // first.
    for (std::int32_t i = 0; i < 13; ++i) {
        manager.Add(p1.Time, Request(EmissionType::Rocket, i, 1));
    }
    EXPECT_EQ(manager.Emissions.size(), 13u);
    EXPECT_EQ(manager.RocketPool().TotalCount(), 13u);
    EXPECT_EQ(manager.RocketPool().FreeCount(), 0u);
    // Clear returns everything to the pool, which keeps its larger size of 13.
    manager.Clear();
    EXPECT_EQ(manager.RocketPool().FreeCount(), 13u);
    EXPECT_EQ(manager.GrenadePool().FreeCount(), 10u);
}

TEST(Projectiles, SyncReleasesMissingKeepsMatchingTakesNew) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    EmissionsManager& manager = *p1.EmissionsManager;
    p1.Time = At(40);
    const EmissionSnapshot a = Snapshot(EmissionType::Grenade, 0, {0, 1, 0}, 30);
    const EmissionSnapshot b = Snapshot(EmissionType::Rocket, 0, {0, 1, 0}, 31);
    EmissionSnapshot c = Snapshot(EmissionType::Rocket, 1, {0, 1, 0}, 31);
    manager.Sync({a, b});
    ASSERT_EQ(manager.Emissions.size(), 2u);
    const Emission* kept = manager.Emissions[1];
    EmissionSnapshot bLater = b;
    // The identity is unchanged and only the state differs, so Sync has to find the existing
    // rocket and update it.
    bLater.AlreadyHit = true;
    // The grenade is no longer listed and is released. The rocket moves from place 1 to place 0,
    // and the order of the list follows the records.
    manager.Sync({bLater, c});
    ASSERT_EQ(manager.Emissions.size(), 2u);
    // The same object, not an equal one from the pool, so pointers to a surviving projectile
    // remain valid.
    EXPECT_EQ(manager.Emissions[0], kept);
    EXPECT_TRUE(manager.Emissions[0]->Snapshot.AlreadyHit);
    EXPECT_EQ(manager.Emissions[1]->Snapshot, c);
    EXPECT_EQ(manager.GrenadePool().FreeCount(), 10u);
    EXPECT_EQ(manager.RocketPool().FreeCount(), 8u);

    // A type that is no projectile is rejected before anything changes.
    c.EmissionType = EmissionType::None;
    // The valid grenade stands first in the list. It must not be added before the bad record after
    // it has been noticed.
    EXPECT_THROW(manager.Sync({a, c}), std::invalid_argument);
    c.EmissionType = static_cast<EmissionType>(7);
    EXPECT_THROW(manager.Sync({c}), std::invalid_argument);
    EXPECT_EQ(manager.Emissions.size(), 2u);
    EXPECT_EQ(manager.Emissions[0], kept);
    EXPECT_THROW(manager.Add(p1.Time, Request(EmissionType::None, 0, 1)), std::invalid_argument);
    // An empty list empties the live list.
    manager.Sync({});
    EXPECT_TRUE(manager.Emissions.empty());
    EXPECT_EQ(manager.RocketPool().FreeCount(), 10u);
}

TEST(Projectiles, OwnFighterIsNeverTouched) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Place(*game, {0, 0, 0}, {0, 0, 3});
    Collide(*game);
    p1.Time = At(50);
    // Right inside each of its own hurt volumes; the same spot on the rival would hit.
    for (TransformTree* hurt : p1.Body()->HurtboxColliders()) {
        // Every pass uses the same identity, so this moves one rocket from volume to volume and
        // does not launch new ones.
        p1.EmissionsManager->Sync({Snapshot(EmissionType::Rocket, 0, hurt->Position(), 50)});
        Collide(*game);
        // Not even a contact pair is formed with the owner, so there is nothing for later hit
        // handling to sort out.
        EXPECT_TRUE(p1.EmissionsManager->Emissions.front()->Collider->Collider()->Pairs().empty());
        EXPECT_FALSE(p1.EmissionsManager->Emissions.front()->Snapshot.AlreadyHit);
        EXPECT_FALSE(game->Player2->lastHitTaken.Valid);
    }
}

TEST(Projectiles, RocketHitsTheRivalAndShowsItsImpact) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Player& p2 = *game->Player2;
    Place(*game, {0, 0, 0}, {0, 0, 2});
    Collide(*game);
    const float healthBefore = p2.Health;
    p1.Time = At(60);
    // Places the rocket in the centre of one of the rival's hurt volumes, so the contact does not
    // depend on its flight.
    p1.EmissionsManager->Sync(
        {Snapshot(EmissionType::Rocket, 0, p2.Body()->HurtboxColliders()[1]->Position(), 60)});
    Collide(*game);
    const Emission& rocket = *p1.EmissionsManager->Emissions.front();
    ASSERT_TRUE(p2.lastHitTaken.Valid);
    EXPECT_EQ(p2.lastHitTaken.PlayerAction, PlayerAction::RocketAttack);
    EXPECT_TRUE(rocket.Snapshot.AlreadyHit);
    // The hit moves the end of life from the default to the current tick, which is why the next
    // tick finds the rocket dead.
    EXPECT_EQ(rocket.Snapshot.DeathTick, 60);
    EXPECT_EQ(rocket.Snapshot.ExplodeTick, 60);
    // The fighter step of the next tick: dead at once and its explosion shown once.
    TickManager(p1, 61);
    EXPECT_TRUE(rocket.Dead);
    EXPECT_TRUE(HasEvent(p1.EmissionsManager->Events(), PlayerEventName::Explode));
    // A second tick shows that the Explode event is not raised again.
    TickManager(p1, 62);
    EXPECT_FALSE(HasEvent(p1.EmissionsManager->Events(), PlayerEventName::Explode));
    // Hits once: another contact changes nothing.
    Collide(*game);
    EXPECT_FALSE(p2.lastHitTaken.Valid);
    EXPECT_EQ(healthBefore, p2.Health);  // damage is applied by the rival's own selection
}

TEST(Projectiles, TwoProjectilesDestroyEachOther) {
    // Ownership makes no difference between projectiles, although it protects a fighter from its
    // own.
    for (const bool sameOwner : {false, true}) {
        SCOPED_TRACE(sameOwner);
        auto game = NewGame();
        Player& p1 = *game->Player1;
        Player& p2 = *game->Player2;
        // The fighters stand 3 units to either side of the meeting point, so a contact there is
        // between the projectiles alone.
        Place(*game, {-3, 0, 0}, {3, 0, 0});
        Collide(*game);
        p1.Time = p2.Time = At(70);
        const EmissionSnapshot rocket = Snapshot(EmissionType::Rocket, 0, {0, 1, 0}, 70);
        const EmissionSnapshot grenade = Snapshot(EmissionType::Grenade, 0, {0, 1, 0.05f}, 70);
        if (sameOwner) {
            p1.EmissionsManager->Sync({rocket, grenade});
        } else {
            p1.EmissionsManager->Sync({rocket});
            p2.EmissionsManager->Sync({grenade});
        }
        Collide(*game);
        // With one owner the second fighter's list is empty, and the inner loop does nothing for
        // it.
        for (Player* p : {&p1, &p2}) {
            for (const Emission* e : p->EmissionsManager->Emissions) {
                EXPECT_TRUE(e->Snapshot.AlreadyHit);
                EXPECT_EQ(e->Snapshot.DeathTick, 70);
            }
        }
        EXPECT_FALSE(p1.lastHitTaken.Valid);
        EXPECT_FALSE(p2.lastHitTaken.Valid);
    }
}

TEST(Projectiles, RecordRoundTripsAtOddBitOffsets) {
    EmissionSnapshot record;
    record.PlayerIndex = 0;
    record.EmissionType = EmissionType::Rocket;
    // A negative tick has its top bits set, which would reveal a lost or wrongly extended sign.
    record.ActionStartTick = -312;
    record.Index = 3;
    record.StartPosition = {1.25f, -2.5f, 1e-7f};
    record.StartTick = 400;
    record.ExplodeTick = -1;
    record.DeathTick = 500;
    record.PlayerAction = PlayerAction::RocketAttack;
    record.Speed = {0.0f, -0.0f, 6.0f};
    record.AlreadyHit = true;
    // Offset 0 starts on a byte, 1 and 7 start inside the first byte, and 13 starts inside the
    // second.
    for (const std::int32_t offset : {0, 1, 7, 13}) {
        SCOPED_TRACE(offset);
        // The longest run needs 13 + 353 + 32 + 1 = 399 bits, and the buffer holds 512.
        std::array<std::uint8_t, 64> bytes{};
        Serialization::Serializer out(bytes);
        for (std::int32_t i = 0; i < offset; ++i) {
            // Ones as padding show whether writing the record disturbs the bits before it. They
            // are read back below.
            out.WriteBits(1, 1);
        }
        record.Serialize(out);
        EXPECT_EQ(out.Offset - offset, EmissionSnapshot::BitSize);
        // The values after the record come out right only if writer and reader used the same
        // number of bits for it.
        out.AddInt(0x12345678);
        out.AddBool(true);

        Serialization::Deserializer in(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        for (std::int32_t i = 0; i < offset; ++i) {
            EXPECT_EQ(in.ReadBits(1), 1);
        }
        EmissionSnapshot back;
        back.Deserialize(in);
        EXPECT_EQ(back, record);
        EXPECT_EQ(in.ReadInt(), 0x12345678);
        EXPECT_TRUE(in.ReadBool());
    }
    // From a byte boundary: the owner in bit 0, the type in bits 1 to 8, the flag ends at bit 352.
    std::array<std::uint8_t, 45> bytes{};
    Serialization::Serializer out(bytes);
    record.Serialize(out);
    EXPECT_EQ(bytes[0] & 1, 0);
    // The type takes eight bits from bit 1 on: seven in the rest of byte 0 and the highest in bit
    // 0 of byte 1. Put together they give 1, the number of Rocket.
    EXPECT_EQ((bytes[0] >> 1) | ((bytes[1] & 1) << 7), 1);
    // The flag's byte spans bits 345 to 352: 1 in bit 345, zeros up to bit 352.
    EXPECT_EQ(bytes[43], 0b10);
    // Byte 44 begins at bit 352, so its lowest bit is the last one of the record.
    EXPECT_EQ(bytes[44] & 1, 0);
    // Bits 0 to 352 are 353 bits. 44 bytes hold 352, so one more byte is begun.
    EXPECT_EQ(out.Size(), 45);
}
