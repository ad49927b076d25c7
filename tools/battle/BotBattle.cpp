/*
 * Plays one battle between two drivers, tick by tick. The constructor builds the game and gives
 * each side what its spec asks for; each step then lets the bots decide, picks one input per side
 * and advances the game, until the battle ends or Run reaches its limit. With recording on, the
 * inputs are kept and CheckRollback replays them through the sync test. The replay lines them up
 * from the first tick, so recording has to be on before the first step.
 */
#include "tools/battle/BotBattle.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "bots/FighterFacts.h"
#include "core/EnumNames.h"
#include "core/gameplay/Frame.h"
#include "core/math/ExtendVector.h"
#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/states/State.h"
#include "simulation/world/Game.h"

namespace Velmor::Tools {

namespace {

// The action is added only during an attack, for example "STATE(ACTION)"; otherwise the state name
// stands alone.
std::string StateText(const Player& player) {
    std::string text(EnumName(Ai::FighterFacts::StateName(player)));
    const PlayerAction action = Ai::FighterFacts::StateAction(player);
    if (Ai::FighterFacts::InAttack(player)) {
        text += "(" + std::string(EnumName(action)) + ")";
    }
    return text;
}

}  // namespace

Ai::DummyDefinition SparringDummy() {
    Ai::DummyDefinition definition;
    definition.Blocking = Ai::DummyDefinition::ReactionType::AfterFirstHit;
    definition.LightAttackAfterBlock = true;
    definition.DashOnGrab = Ai::DummyDefinition::ReactionType::Random;
    definition.DashOnWakeup = Ai::DummyDefinition::ReactionType::Always;
    return definition;
}

std::optional<FighterSpec> FighterSpec::Parse(const std::string& text) {
    FighterSpec spec;
    if (text == "random") {
        spec.Kind = Kind::Random;
    } else if (text == "script") {
        spec.Kind = Kind::Script;
    } else if (text == "idle") {
        spec.Kind = Kind::Idle;
    } else if (text == "dummy") {
        spec.Kind = Kind::Dummy;
    } else if (text.rfind("bot:", 0) == 0) {
        // The search starts after the "bot:" prefix: in "bot:none:0.6" it finds position 8, so the
        // profile is the four characters from 4 and the number is "0.6". A colon at 4 means an
        // empty profile.
        const std::size_t colon = text.find(':', 4);
        if (colon == std::string::npos || colon == 4) {
            return std::nullopt;
        }
        spec.Kind = Kind::Bot;
        spec.Profile = text.substr(4, colon - 4);
        const std::string number = text.substr(colon + 1);
        char* end = nullptr;
        spec.Difficulty = std::strtof(number.c_str(), &end);
        // The number must be read to its end, so "0.5x" is refused. The range is written as a
        // negated test because a NaN fails both comparisons and is refused that way too.
        if (number.empty() || end == nullptr || *end != '\0' ||
            !(spec.Difficulty >= -1.0f && spec.Difficulty <= 1.0f)) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    return spec;
}

// Each side gets its own script seed, and neighbouring battles share none: seed 5 gives 11 and 12,
// seed 6 gives 13 and 14. The phases 0 and 37 set two scripted sides apart. The game has to exist
// first, as Setup takes its players.
BotBattle::BotBattle(const BattleData& battle, const FighterSpec& p1, const FighterSpec& p2,
                     std::uint64_t seed)
    : game(std::make_unique<Game>(battle)), random(seed) {
    side1.Spec = p1;
    side2.Spec = p2;
    Setup(side1, *game->Player1, seed * 2 + 1, 0);
    Setup(side2, *game->Player2, seed * 2 + 2, 37);
}

BotBattle::~BotBattle() = default;

// Reads the side's spec, which must be set before the call. The seed matters only to a random side
// and the phase only to a scripted one; an idle side gets nothing and so sends blank inputs.
void BotBattle::Setup(Side& side, Player& player, std::uint64_t seed, std::int32_t phase) {
    switch (side.Spec.Kind) {
        case FighterSpec::Kind::Random:
            side.Script = Simulation::InputScript::Random(seed);
            break;
        case FighterSpec::Kind::Script:
            side.Script = Simulation::InputScript::Scripted(phase);
            break;
        case FighterSpec::Kind::Idle:
            break;
        case FighterSpec::Kind::Dummy:
            side.Dummy = std::make_unique<Ai::DummyPlayer>(player, player.Rival, SparringDummy(), random);
            break;
        case FighterSpec::Kind::Bot:
            side.Bot = std::make_unique<Ai::Bobot>(player, random);
            // With "none" no profile is looked up and the bot keeps the actions it was built with.
            if (side.Spec.Profile != "none") {
                side.Bot->SetPossibleActions(game->GameDataHolder().GetBobot(side.Spec.Profile));
            }
            side.Bot->Difficulty = side.Spec.Difficulty;
            break;
    }
}

// A script answers for its tick directly. A bot's inputs wait under the tick they were made for:
// at tick 100, with 98, 100 and 103 waiting, the one for 100 is used, 98 and 100 are dropped and
// 103 stays. Without a match the input carries nothing but its tick.
GameInput BotBattle::InputFor(Side& side, std::int32_t tick) {
    if (side.Script) {
        return side.Script->Next(tick);
    }
    GameInput input;
    input.Tick = tick;
    if (side.Bot) {
        const auto found = side.Pending.find(tick);
        if (found != side.Pending.end()) {
            input = found->second;
        }
        // Inputs whose tick has passed can no longer be applied.
        side.Pending.erase(side.Pending.begin(), side.Pending.upper_bound(tick));
    }
    return input;
}

// The limit counts from the battle's first tick, not from this call, so a second call with the
// same number plays nothing more. It is tested before the step, so no tick beyond it is played.
Simulation::BattleResult BotBattle::Run(std::int32_t maxTicks) {
    while (nextTick < Simulation::HeadlessBattle::FirstTick + maxTicks && StepTick()) {
    }
    return Simulation::HeadlessBattle::Result(*game);
}

Simulation::SyncTestReport BotBattle::CheckRollback(const BattleData& battle,
                                                    const Simulation::SyncTestOptions& options) const {
    using Simulation::InputScript;
    const std::int32_t first = Simulation::HeadlessBattle::FirstTick;
    return Simulation::SyncTest::Run(battle, InputScript::Recorded(taken1, first),
                                     InputScript::Recorded(taken2, first), options);
}

bool BotBattle::StepTick() {
    // An ended game leaves the tick counter as it was, and the false result stops the loop in Run.
    if (game->Ended()) {
        return false;
    }
    const std::int32_t tick = nextTick++;
    Gameplay::Frame frame;
    frame.Time.CurrentTick = tick;
    // Both bots decide before the game moves, so each sees the state left by the previous tick.
    // Inputs are fetched only afterwards, so one made for this very tick still counts.
    for (Side* side : {&side1, &side2}) {
        if (side->Bot) {
            const GameInput made = side->Bot->Tick(*game, frame.Time);
            if (made.Present) {
                // A later input for the same tick replaces the earlier one.
                side->Pending[made.Tick] = made;
            }
        }
    }
    frame.P1Input = InputFor(side1, tick);
    frame.P2Input = InputFor(side2, tick);
    game->Tick(frame);
    // Taken from the players after the tick, so the lists hold the inputs the game left on them,
    // one per side for each recorded tick.
    if (RecordInputs) {
        taken1.push_back(game->Player1->Input);
        taken2.push_back(game->Player2->Input);
    }
    LogTick(tick);
    return true;
}

void BotBattle::LogTick(std::int32_t tick) {
    if (!PrintMoveLog) {
        return;
    }
    for (Side* side : {&side1, &side2}) {
        const Player& player = side == &side1 ? *game->Player1 : *game->Player2;
        const char* name = side == &side1 ? "P1" : "P2";
        // The start tick is compared as well, so that the same state and action begun anew gets
        // its own line.
        const SeenState now{Ai::FighterFacts::StateName(player), Ai::FighterFacts::StateAction(player),
                            Ai::FighterFacts::OriginalStartTick(player)};
        if (!(now == side->Seen)) {
            // The log runs after the game's tick, so the distance, angle and health are those the
            // tick ended with.
            const btVector3 toRival = player.Rival->Position - player.Position;
            std::printf("%5d %s %s (distance %.2f, facing off by %.0f, health %.1f)\n", tick, name,
                        StateText(player).c_str(), static_cast<double>(toRival.length()),
                        static_cast<double>(
                            ExtendVector3::SignedAngle(player.Forward(), toRival, ExtendVector3::Up())),
                        static_cast<double>(player.Health));
            side->Seen = now;
        }
        // Checked apart from the state, so a hit is printed even on a tick where the state line is
        // not.
        const Hit& hit = player.lastHit;
        if (hit.Valid) {
            std::printf("%5d %s hits with %s for %.1f%s%s\n", tick, name,
                        std::string(EnumName(hit.PlayerAction)).c_str(), static_cast<double>(hit.Damage),
                        hit.Blocked ? ", blocked" : "", hit.Invincible ? ", dodged" : "");
        }
    }
}

}  // namespace Velmor::Tools
