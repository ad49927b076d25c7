// Golden hashes: a fixed table of seeded battles and what they must come to, bit for bit. A change
// that alters a row alters the battle (or the build's floating point): if that is meant, replace
// the row with the one the failure prints and say why in the commit.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/gameplay/Frame.h"
#include "simulation/fighter/Player.h"
#include "simulation/projectiles/Emission.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/world/Game.h"
#include "tests/support/ShippedContent.h"
#include "tools/battle/BotBattle.h"

using namespace Velmor;
using Simulation::HeadlessBattle;
using Simulation::InputScript;

namespace {

// Which records the fighters take: the shipped reply (Axe and rockets against Chain and
// grenades), the two swapped, the shipped one with Player1 fighting bare-fisted, or the shipped
// one with mechs so weak that the battle ends in a knock-out.
enum class Loadout { Shipped, Swapped, Fist, Fragile };

// Ticks still run after the end: the knock-down, victory and defeat play out.
constexpr std::int32_t TicksAfterEnd = 180;
constexpr float FragileHitPoints = 60.0f;

struct Golden {
    const char* P1;
    const char* P2;
    std::uint64_t Seed;
    std::int32_t Seconds;
    Loadout Kit;
    // Of the state's binary form once the end has played out.
    std::uint64_t Final;
    // Of every tick: the state's binary form and what each fighter showed (its newest visual
    // record: animation, placement, hit volumes, effects, events with hit points, live projectiles).
    std::uint64_t Trace;
};

// Random and scripted fighters, bots against bots and against the training dummy, from a few
// seconds to a full time-out, with both projectile kinds and every move kind.
const std::vector<Golden> Table{
    // clang-format off
    {"random", "random", 1, 5, Loadout::Shipped, 0x3ebe7cb0c45f626b, 0x61921ab8ab148ee6},
    {"random", "random", 2, 20, Loadout::Shipped, 0x35ef7b5bbc2dcb9a, 0x23f586c0914beec3},
    {"random", "random", 3, 60, Loadout::Shipped, 0x1622e1e6c576835f, 0x4fa3ff300b7a7998},
    {"random", "random", 4, 30, Loadout::Swapped, 0x1916179f90feb78f, 0x07c1fbdad627b9d8},
    {"random", "random", 5, 20, Loadout::Fist, 0x176c723008547e8c, 0x43611e3ef80615ad},
    {"script", "script", 6, 30, Loadout::Shipped, 0xf6cf1a43ed09feda, 0xccc5061d763ed631},
    {"script", "random", 7, 60, Loadout::Swapped, 0x1693f58991d2ec8e, 0x3b4ef26f86008efd},
    {"random", "script", 8, 15, Loadout::Fist, 0x3dddf87c2adabac6, 0x476c7286742947c0},
    {"bot:tavine:1", "bot:merko:-1", 9, 30, Loadout::Shipped, 0xd0dffceaaa1237cf, 0xa3f46eb54d76a5d5},
    {"bot:rudel:0.5", "dummy", 10, 20, Loadout::Shipped, 0x0269c5988d9e6de4, 0xa56f14cc90988d72},
    {"bot:ivra:0.8", "bot:none:1", 11, 60, Loadout::Swapped, 0xcaf132b353259bf6, 0xfc551d302346e46a},
    {"dummy", "bot:merko:0.3", 12, 15, Loadout::Swapped, 0x18a6d3099b31fc1b, 0x8bea62321050df97},
    {"bot:tavine:0", "random", 13, 10, Loadout::Fist, 0x9d4c689c8fc18a65, 0x5132853da5eba967},
    {"random", "random", 14, 60, Loadout::Fragile, 0x0f3da3abe7ea817d, 0xe7f8f16ded0f3720},
    {"script", "bot:rudel:1", 15, 60, Loadout::Fragile, 0x193315b850abed8d, 0xeb1027ed0a6e9c19},
    {"bot:merko:1", "bot:tavine:0.5", 16, 60, Loadout::Fragile, 0x736ca665e0dd0566, 0xf8e8e30f8e2a8754},
    // clang-format on
};

const char* Name(Loadout loadout) {
    switch (loadout) {
        case Loadout::Shipped:
            return "Loadout::Shipped";
        case Loadout::Swapped:
            return "Loadout::Swapped";
        case Loadout::Fist:
            return "Loadout::Fist";
        case Loadout::Fragile:
            return "Loadout::Fragile";
    }
    return "?";
}

std::string Row(const Golden& row, std::uint64_t final, std::uint64_t trace) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "{\"%s\", \"%s\", %" PRIu64 ", %d, %s, 0x%016" PRIx64 ", 0x%016" PRIx64 "},", row.P1,
                  row.P2, row.Seed, row.Seconds, Name(row.Kit), final, trace);
    return text;
}

// FNV-1a, 64 bits, over values as the machine holds them (floats by their bits).
class Fold {
public:
    void Bytes(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t byte : bytes) {
            hash = (hash ^ byte) * 1099511628211ull;
        }
    }
    void Int(std::int64_t value) {
        const auto bits = static_cast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8) {
            const auto byte = static_cast<std::uint8_t>(bits >> shift);
            Bytes({&byte, 1});
        }
    }
    void Float(float value) { Int(std::bit_cast<std::uint32_t>(value)); }
    void Vector(const btVector3& v) {
        Float(v.x());
        Float(v.y());
        Float(v.z());
    }
    void Quaternion(const btQuaternion& q) {
        Float(q.x());
        Float(q.y());
        Float(q.z());
        Float(q.w());
    }
    void Text(std::string_view text) {
        Int(static_cast<std::int64_t>(text.size()));
        Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    std::uint64_t Value() const { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

void FoldHitbox(Fold& fold, const VisualStateTransform& hitbox) {
    fold.Int(hitbox.Valid);
    fold.Int(hitbox.Active);
    fold.Vector(hitbox.Position);
    fold.Quaternion(hitbox.Rotation);
    fold.Vector(hitbox.Scale);
}

void FoldShown(Fold& fold, const Player& player) {
    if (player.StateHistory.IsEmpty()) {
        fold.Int(-1);
        return;
    }
    const VisualState& shown = *player.StateHistory.Front();
    fold.Int(shown.GameTick);
    fold.Int(shown.Freeze);
    fold.Int(shown.BlendAnimation);
    fold.Vector(shown.Position);
    fold.Quaternion(shown.Rotation);
    fold.Int(static_cast<std::int64_t>(shown.PlayerAction));
    fold.Text(shown.Animation);
    fold.Int(shown.AnimationTick);
    for (const PlayerEventData& event : shown.Events) {
        fold.Int(static_cast<std::int64_t>(event.Name));
        fold.Int(static_cast<std::int64_t>(event.PlayerAction));
        fold.Float(event.StartTime);
        fold.Vector(event.Position);
        fold.Vector(event.Direction);
        fold.Int(event.HitBlocked);
        fold.Float(event.HitDamage);
    }
    for (const Emission* emission : shown.Emissions) {
        fold.Int(static_cast<std::int64_t>(emission->Snapshot.EmissionType));
        fold.Int(emission->Snapshot.ActionStartTick);
        fold.Int(emission->Snapshot.Index);
    }
    FoldHitbox(fold, shown.Hitbox1);
    FoldHitbox(fold, shown.Hitbox2);
    for (const EffectGroupState& effect : shown.Effects) {
        fold.Text(effect.Name);
        fold.Int(effect.Tick);
    }
}

std::unique_ptr<BattleData> BattleFor(const Golden& row) {
    auto battle = Testing::ShippedBattle(row.Seconds);
    battle->Seed = static_cast<std::int32_t>(row.Seed);
    if (row.Kit == Loadout::Swapped) {
        std::swap(battle->UserData1, battle->UserData2);
        battle->UserData1->Id = 1;
        battle->UserData2->Id = 2;
    } else if (row.Kit == Loadout::Fist) {
        battle->UserData1->EquippedArmData->Weapon = PlayerWeapon::Fist;
    } else if (row.Kit == Loadout::Fragile) {
        battle->UserData1->MechData->HitPoints = FragileHitPoints;
        battle->UserData2->MechData->HitPoints = FragileHitPoints;
    }
    return battle;
}

struct Outcome {
    std::uint64_t Final = 0;
    std::uint64_t Trace = 0;
    std::int32_t Ticks = 0;
};

// The battle as the battle tool plays it, its bots drawing from a generator seeded by the row,
// then replayed from the inputs as they took effect, with every tick folded into the trace, and on
// past the end while the end states play. The replay must end where the battle did.
Outcome Play(const Golden& row) {
    const auto battle = BattleFor(row);
    const std::int32_t maxTicks = row.Seconds * 60 + 1;
    Tools::BotBattle played(*battle, *Tools::FighterSpec::Parse(row.P1), *Tools::FighterSpec::Parse(row.P2),
                            row.Seed);
    played.RecordInputs = true;
    const Simulation::BattleResult result = played.Run(maxTicks);

    Game game(*battle);
    InputScript p1 = InputScript::Recorded(played.TakenInputs(1), HeadlessBattle::FirstTick);
    InputScript p2 = InputScript::Recorded(played.TakenInputs(2), HeadlessBattle::FirstTick);
    std::vector<std::uint8_t> buffer(HeadlessBattle::StateBufferSize);
    Fold trace;
    Gameplay::Frame frame;
    std::int32_t endTick = 0;
    for (std::int32_t tick = HeadlessBattle::FirstTick; endTick == 0 || tick <= endTick + TicksAfterEnd;
         ++tick) {
        frame.Time.CurrentTick = tick;
        frame.P1Input = p1.Next(tick);
        frame.P2Input = p2.Next(tick);
        game.Tick(frame);
        trace.Bytes(HeadlessBattle::Write(game.State(), buffer));
        FoldShown(trace, *game.Player1);
        FoldShown(trace, *game.Player2);
        if (endTick == 0 && (game.Ended() || tick == HeadlessBattle::FirstTick + maxTicks - 1)) {
            endTick = tick;
            EXPECT_EQ(tick, result.Ticks) << "the replay left the battle: " << Row(row, 0, 0);
            EXPECT_EQ(HeadlessBattle::Result(game).Hash, result.Hash)
                << "the replay left the battle: " << Row(row, 0, 0);
        }
    }
    Outcome outcome;
    outcome.Final = HeadlessBattle::Result(game).Hash;
    outcome.Trace = trace.Value();
    outcome.Ticks = endTick;
    return outcome;
}

// One test per row, so they run side by side. VELMOR_GOLDEN_PRINT=1 prints every row as it now
// comes out, ready to paste over the table.
class GoldenHash : public testing::TestWithParam<std::size_t> {};

TEST_P(GoldenHash, SeededBattleEndsExactlyAsRecorded) {
    const Golden& row = Table[GetParam()];
    const Outcome got = Play(row);
    if (std::getenv("VELMOR_GOLDEN_PRINT") != nullptr) {
        std::printf("    %s\n", Row(row, got.Final, got.Trace).c_str());
    }
    if (got.Final != row.Final || got.Trace != row.Trace) {
        ADD_FAILURE() << row.P1 << " against " << row.P2 << ", seed " << row.Seed << ", " << row.Seconds
                      << " s, " << Name(row.Kit) << ", ended at tick " << got.Ticks << ":\n"
                      << "  final: expected 0x" << std::hex << row.Final << ", got 0x" << got.Final << "\n"
                      << "  trace: expected 0x" << row.Trace << ", got 0x" << got.Trace << std::dec << "\n"
                      << "  new row: " << Row(row, got.Final, got.Trace);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenHash, testing::Range<std::size_t>(0, Table.size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "Seed" + std::to_string(Table[info.param].Seed);
                         });

}  // namespace
