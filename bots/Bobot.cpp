/*
 * Picks a recorded situation close to the present one, plays its inputs back tick by tick and lets
 * the tactics rewrite the result. Tick keeps a fixed order: Decide if the recording ran out or the
 * fighter's own state changed, then Playback, then ApplyTactics. They share the current action,
 * its start tick and a finished flag that Decide lowers and Playback raises.
 */
#include "bots/Bobot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bots/FighterFacts.h"
#include "core/EnumNames.h"
#include "core/Log.h"
#include "core/math/ExtendVector.h"
#include "simulation/fighter/Player.h"
#include "simulation/world/Game.h"

namespace Velmor::Ai {

namespace {

// Differences of recorded integers may not fit 32 bits when a profile holds odd values.
float TickDifference(std::int32_t a, std::int32_t b) {
    // Widened before subtracting: 2147483647 minus -1 is 2147483648, one more than 32 bits can
    // hold.
    return static_cast<float>(std::abs(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b)));
}

// NaN sorts as the worst score, so an odd record never breaks the ordering.
float SortKey(float distance) {
    return std::isnan(distance) ? -INFINITY : distance;
}

}  // namespace

// Gives possibleActions a valid empty list to point at until knowledge is set, so Decide needs no
// null check.
const std::vector<StateAndAction> Bobot::noActions;

// Keeps pointers to the player and the generator, so both must outlive the bot.
Bobot::Bobot(const Player& player, RandomGenerator& random)
    : playing(&player), random(&random), distances(WeaponDistances::For(player.Weapon)) {
    std::string weapon(EnumName(player.Weapon));
    if (weapon.empty()) {
        weapon = std::to_string(static_cast<std::int32_t>(player.Weapon));
    }
    Log::Info("player weapon " + weapon);
}

// ---- the situation ----------------------------------------------------------------------

std::optional<ProjectileFacts> Bobot::GetClosestProjectile(const Game&, const Player& me,
                                                           const Player& other) {
    return ClosestProjectile(me, ProjectileFacts::Of(other));
}

std::optional<ProjectileFacts> Bobot::ClosestProjectile(const Player& me,
                                                        const std::vector<ProjectileFacts>& rivals) {
    std::optional<ProjectileFacts> closest;
    float best = 0.0f;
    for (const ProjectileFacts& projectile : rivals) {
        if (!projectile.HitActive) {
            continue;
        }
        const float distance = (projectile.Position - me.Position).length();
        if (!closest || distance < best) {
            closest = projectile;
            best = distance;
        }
    }
    return closest;
}

StateRecord Bobot::stateRecordFromGame(const Game& game, const Player& me, const Player& other,
                                       const Gameplay::GameTime& gameTime) {
    StateRecord record;
    const btVector3 myForward = me.Forward();
    record.RelativePosition = other.Position - me.Position;
    record.RelativeAngle = FighterFacts::Turn(myForward, other.Forward());
    record.Health = me.Health;
    record.OtherHealth = other.Health;
    record.OtherState = FighterFacts::StateName(other);
    record.MyState = FighterFacts::StateName(me);
    record.OtherPlayerAction = FighterFacts::StateAction(other);
    record.MyPlayerAction = FighterFacts::StateAction(me);
    // Stored as an age in ticks, not as a match tick, so situations from different moments of a
    // battle can be compared.
    record.OtherStateTick = gameTime.CurrentTick - FighterFacts::StartTick(other);
    // Without a hit-active projectile the record's projectile fields keep their defaults.
    if (const std::optional<ProjectileFacts> projectile = GetClosestProjectile(game, me, other)) {
        record.ClosestProjectileStartTick = projectile->StartTick;
        record.ClosestProjectileType = projectile->Type;
        record.RelativePositionToClosestProjectile = projectile->Position - me.Position;
        record.RelativeAngleToClosestProjectile = FighterFacts::Turn(myForward, projectile->Speed);
        // Compares the projectile's heading along the floor with the floor line from it to me,
        // which tells whether it is coming my way.
        record.FloorRelativeAngleToClosestProjectile =
            FighterFacts::Turn(FighterFacts::Floor(projectile->Speed),
                               FighterFacts::Floor(me.Position) - FighterFacts::Floor(projectile->Position));
    }
    record.FloorRelativeAngle = FighterFacts::Turn(myForward, record.RelativePosition);
    // Negated, the offset points from the rival to me, so this is the same angle seen from the
    // rival's side.
    record.OtherFloorRelativeAngle = FighterFacts::Turn(other.Forward(), -record.RelativePosition);
    return record;
}

// ---- scoring -----------------------------------------------------------------------------

float Bobot::recordPairScore(const StateRecord& a, const StateRecord& b) {
    // A mismatch gets 0, while comparable records start from 2000 and lose points for their
    // differences.
    if (a.ClosestProjectileType != b.ClosestProjectileType) {
        return 0.0f;
    }
    if (a.ClosestProjectileType == EmissionType::None) {
        return 2000.0f + playerPlayerDistance(a, b);
    }
    // The fighters' own states don't count here. Start ticks 40 apart, offsets 3 apart and angles
    // 10 apart give 2000 - 2 - 30 - 10 = 1958.
    return 2000.0f - TickDifference(a.ClosestProjectileStartTick, b.ClosestProjectileStartTick) / 20.0f -
           10.0f * (a.RelativePositionToClosestProjectile - b.RelativePositionToClosestProjectile).length() -
           std::abs(a.RelativeAngleToClosestProjectile - b.RelativeAngleToClosestProjectile);
}

float Bobot::playerPlayerDistance(const StateRecord& a, const StateRecord& b) {
    float s = -std::abs(a.Health - b.Health) - std::abs(a.OtherHealth - b.OtherHealth);
    if (a.OtherState == b.OtherState) {
        s += 200.0f;
        // Actions are compared only while both records show an attack. With the same attack on
        // both sides the states add 600, the most they can.
        if (a.OtherState == PlayerStateName::Attack && a.OtherPlayerAction == b.OtherPlayerAction) {
            s += 100.0f;
        }
    }
    if (a.MyState == b.MyState) {
        s += 200.0f;
        if (a.MyState == PlayerStateName::Attack && a.MyPlayerAction == b.MyPlayerAction) {
            s += 100.0f;
        }
    }
    s -= TickDifference(a.OtherStateTick, b.OtherStateTick) / 20.0f;
    const float d = (a.RelativePosition - b.RelativePosition).length();
    const float angle = std::abs(a.RelativeAngle - b.RelativeAngle);
    if (d < 2.1f) {
        s -= 20.0f * d + angle;
    } else if (d < 4.2f) {
        s -= 10.0f * d + angle;
    } else {
        s -= d;
    }
    return s;
}

// ---- the tick ----------------------------------------------------------------------------

GameInput Bobot::Tick(const Game& game, const Gameplay::GameTime& gameTime) {
    matchClock = gameTime;
    const Player& other = game.Player1.get() != playing ? *game.Player1 : *game.Player2;

    // The flag starts out true, so the first Tick already asks for a decision.
    makeNewDecision = currentActionFinished;
    const PlayerStateName stateName = FighterFacts::StateName(*playing);
    // Other states leave the remembered one untouched: going from Idle through an unlisted state
    // back to Idle is no change. A new attack straight after another is one, because its action
    // differs.
    if (std::find(DecisionStates.begin(), DecisionStates.end(), stateName) != DecisionStates.end()) {
        const PlayerAction action = FighterFacts::StateAction(*playing);
        if (stateName != lastPlayerStateName ||
            (stateName == PlayerStateName::Attack && action != lastPlayerAction)) {
            makeNewDecision = true;
        }
        lastPlayerStateName = stateName;
        lastPlayerAction = action;
    }
    if (makeNewDecision) {
        Decide(game, other, gameTime);
    }

    GameInput input = Playback(gameTime);
    ApplyTactics(game, input);
    // Stamped last, since Playback copies a recorded input together with its old tick. An input
    // made at tick 100 is marked 108.
    input.Tick = gameTime.CurrentTick + InputDelay;
    return input;
}

void Bobot::Decide(const Game& game, const Player& other, const Gameplay::GameTime& gameTime) {
    // Without knowledge there is nothing to pick: the tactics alone play.
    if (possibleActions->empty()) {
        return;
    }
    currentActionFinished = false;
    const StateRecord current = stateRecordFromGame(game, *playing, other, gameTime);
    candidates.clear();
    candidates.reserve(possibleActions->size());
    for (std::size_t i = 0; i < possibleActions->size(); ++i) {
        const StateAndAction& entry = (*possibleActions)[i];
        // The entry pointers lead into the knowledge list and are used only within this call; the
        // list may move when AddReplay extends it.
        candidates.push_back(
            {recordPairScore(entry.StateRecord, current), &entry, static_cast<std::int32_t>(i)});
    }
    // Best score first. Stable, so equal scores keep their list order and the same random draw
    // picks the same entry.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PossibleAction& a, const PossibleAction& b) {
                         return SortKey(a.Distance) > SortKey(b.Distance);
                     });
    // Draws among the 100 best, or among all when there are fewer, so like situations don't always
    // get the same answer.
    const auto pool = static_cast<std::int32_t>(std::min<std::size_t>(MaxCandidates, candidates.size()));
    const PossibleAction& pick = candidates[static_cast<std::size_t>(Random(pool))];
    selectedIndex = pick.Index;
    // Picking the running recording again keeps its start tick, so playback goes on instead of
    // jumping back to the beginning. A new one is copied, which keeps it valid if the list
    // changes.
    if (selectedIndex != currentActionIndex) {
        currentAction = pick.Action->Action;
        currentActionStartTick = gameTime.CurrentTick;
        currentActionIndex = selectedIndex;
    }
}

GameInput Bobot::Playback(const Gameplay::GameTime& gameTime) {
    GameInput input;
    // A start tick of -1 means nothing has been picked yet; the input stays neutral.
    if (currentActionStartTick < 0 || currentAction.Inputs.empty()) {
        return input;
    }
    const std::int64_t now = gameTime.CurrentTick;
    bool stopped = false;
    for (const GameInput& recorded : currentAction.Inputs) {
        // Shifts the recorded tick onto the match clock: a recording that starts at 500 and was
        // picked at 1200 plays its input of tick 503 at 1203. The sum is 64-bit so odd ticks can't
        // overflow it.
        const std::int64_t due = static_cast<std::int64_t>(currentActionStartTick) + recorded.Tick -
                                 static_cast<std::int64_t>(currentAction.StartTick);
        if (due == now) {
            // No break here: the loop must still learn whether a later input follows. If several
            // are due now, the last wins.
            input = recorded;
        } else if (due > now) {
            stopped = true;
            // Relies on the inputs being in ascending tick order.
            break;
        }
    }
    // Raised on the tick that plays the last input, so the next Tick decides anew.
    if (!stopped) {
        currentActionFinished = true;
    }
    return input;
}

void Bobot::ApplyTactics(const Game& game, GameInput& input) {
    const StateRecord record = stateRecordFromGame(game, *playing, *playing->Rival, matchClock);
    // NaN needs its own case because clamp would let it through, and converting it to an integer
    // below is undefined. The corrected value is written back to the public field.
    Difficulty = std::isnan(Difficulty) ? 0.0f : std::clamp(Difficulty, -1.0f, 1.0f);
    // A clock that has not started reads -1: a negative tick counts from the period's end, so a
    // difficulty of 0 never opens the window.
    std::int32_t t = Now() % DifficultyPeriod;
    if (t < 0) {
        t += DifficultyPeriod;
    }
    // The share of the period given to the stronger or weaker tactics: 0.5 makes it 150, so ticks
    // 0 to 149 of each 300 use them and the other 150 only avoid flinches.
    const auto window =
        static_cast<std::int32_t>(std::abs(Difficulty) * static_cast<float>(DifficultyPeriod));
    if (t >= window) {
        avoidFlinches(game, input);
    } else if (Difficulty > 0.0f) {
        VeryGoodBot(game, input, record);
    } else {
        // Order matters: preventGoodStuff works on the input avoidFlinches has already rewritten.
        avoidFlinches(game, input);
        preventGoodStuff(input, record);
    }
}

void Bobot::AddReplay(const BattleRecording& replay) {
    std::vector<StateAndAction> cut = ReadReplay(replay);
    // The first replay copies the list, so the shared content, which other bots may read, is never
    // changed. New entries go at the end, leaving existing indices, and with them
    // currentActionIndex, valid.
    if (possibleActions != &ownActions) {
        ownActions = *possibleActions;
        possibleActions = &ownActions;
    }
    ownActions.insert(ownActions.end(), std::make_move_iterator(cut.begin()),
                      std::make_move_iterator(cut.end()));
}

}  // namespace Velmor::Ai
