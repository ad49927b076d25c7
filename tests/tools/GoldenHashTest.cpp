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
    {"random", "random", 1, 5, Loadout::Shipped, 0x4b6b8328183249ed, 0xbddec4faac95f186},
    {"random", "random", 2, 20, Loadout::Shipped, 0x956576cbfcdc8ac6, 0x0fd4caea95a9d4a8},
    {"random", "random", 3, 60, Loadout::Shipped, 0xf37aff3e2b2ea06a, 0x4e40ea5f88771bae},
    {"random", "random", 4, 30, Loadout::Swapped, 0x418da360719fcac2, 0x21afd77763bc33e6},
    {"random", "random", 5, 20, Loadout::Fist, 0xd4921ecd18ad4962, 0x5631a2b2efaf7c13},
    {"script", "script", 6, 30, Loadout::Shipped, 0xf997326a3491e300, 0x247e49a0b8e71b69},
    {"script", "random", 7, 60, Loadout::Swapped, 0xde12c39354e64558, 0xbbcaef1c13890ffb},
    {"random", "script", 8, 15, Loadout::Fist, 0x84e7e17d5f0910bd, 0x22a223212bda5845},
    {"bot:tavine:1", "bot:merko:-1", 9, 30, Loadout::Shipped, 0x8593262afd41fb71, 0xb5f4bcc3e5ce81fa},
    {"bot:rudel:0.5", "dummy", 10, 20, Loadout::Shipped, 0x511882c7a98bf177, 0xeebf4cc816ab64cb},
    {"bot:ivra:0.8", "bot:none:1", 11, 60, Loadout::Swapped, 0xc1a9ffa96b589aac, 0x4c2921b26cbcb5b7},
    {"dummy", "bot:merko:0.3", 12, 15, Loadout::Swapped, 0xa7d8cb143a61c182, 0x38d611100ac7d1a0},
    {"bot:tavine:0", "random", 13, 10, Loadout::Fist, 0x6af34204a10d4921, 0x9768c488b0a0a774},
    {"random", "random", 14, 60, Loadout::Fragile, 0xab11641cb4758f98, 0xa722878299a867c3},
    {"script", "bot:rudel:1", 15, 60, Loadout::Fragile, 0x2b631edaccc100bb, 0xae4b1d7df0eb63a3},
    {"bot:merko:1", "bot:tavine:0.5", 16, 60, Loadout::Fragile, 0x359493fea5bcc9e6, 0x4a836910de64f847},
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
