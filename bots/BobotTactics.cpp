// The hand-written tactics of the bot: each rewrites the tick's input in place.
#include <cmath>

#include "bots/Bobot.h"
#include "bots/FighterFacts.h"
#include "core/Log.h"
#include "core/gameplay/PlayerActionMethods.h"
#include "core/math/ExtendVector.h"
#include "simulation/fighter/Player.h"
#include "simulation/world/Game.h"

namespace Velmor::Ai {

namespace {

// The arena as the tactics see it: a circle of radius 4.2 about the origin, squared in single
// precision.
constexpr double ArenaRadiusSquared = 17.639997;
// FighterFacts::Turn gives degrees, while std::sin and std::cos take radians.
constexpr double RadiansPerDegree = 0.017453292;
// A thing passing closer than this to my line is coming straight at me: dash to the roomier side.
constexpr float StraightAtMe = 0.05f;
// A movement or guard, once taken, is kept this many ticks whatever was recorded; then movement
// and guard are suppressed until this many ticks have passed since it was taken.
constexpr std::int64_t HoldKeptTicks = 21;
constexpr std::int64_t HoldPauseEndTick = 65;
// Draws of Random 1000: above this, a dash at random (about one tick in 26), a grenade (one in
// 110); from this on, a punch at a rival who faces me (one in 35).
constexpr std::int32_t RandomDashAbove = 960;
constexpr std::int32_t GrenadeThrowAbove = 990;
constexpr std::int32_t PunchFrom = 971;
// A grenade within this floor distance (or lateral offset) is one to keep away from.
constexpr float GrenadeDanger = 2.5f;
// Ticks of margin before a blast, on top of the ticks the bot's input takes to be applied.
constexpr float BlastMarginTicks = 2.0f;
// A float because the blast ticks it is subtracted from are fractional.
constexpr float InputDelayTicks = static_cast<float>(Bobot::InputDelay);
// The walk-in: it lasts at most this many ticks after it starts...
constexpr std::int64_t WalkInTicks = 30;
// ...and the next starts between these many ticks after the last.
constexpr std::int32_t WalkInPauseMin = 30;
constexpr std::int32_t WalkInPauseMax = 60;
// Below this distance the cannon is not fired.
constexpr float RangedMinimumDistance = 3.0f;
// A projectile launch: the elapsed ticks of the rival's launch when a side dash dodges it, and how
// close the rival must be for it to be worth it.
constexpr std::int32_t LaunchDodgeFrom = 10;
constexpr std::int32_t LaunchDodgeTo = 14;
constexpr float LaunchDodgeDistance = 2.6f;
// A melee attack is guarded when the rival is this close and the input would still be applied
// before its first active tick.
constexpr float GuardDistance = 2.0f;
// A rocket this close to me is guarded against rather than dodged.
constexpr float RocketGuardDistance = 2.0f;

float Length(const btVector3& v) {
    return v.length();
}

bool HasAttack(const GameInput& input) {
    return input.AttackLeft || input.AttackRight || input.AttackRanged;
}

bool IsDash(const GameInput& input) {
    return PlayerActionMethods::IsDash(input.MoveAction);
}

}  // namespace

// ---- geometry ----------------------------------------------------------------------------

float Bobot::rightDistanceToPointAxis(const btVector3& origin, const btVector3& forward,
                                      const btVector3& point) {
    // Forward turned a quarter turn on the floor, so heights play no part: forward (0, 0, 1) gives
    // right (1, 0, 0), and a point at (2, 0, 5) seen from the origin gives 2. Points on the other
    // side come out negative. A forward with no floor part gives 0 instead of a division by zero.
    const btVector3 right(forward.z(), 0.0f, -forward.x());
    const float lengthSquared = right.length2();
    return lengthSquared > 0.0f ? (point - origin).dot(right) / lengthSquared : 0.0f;
}

// Projects the point onto forward: positive ahead, negative behind. Dividing by the squared length
// gives a multiple of forward, so the result is a distance only when forward has length 1.
float Bobot::forwardDistancetoPointAxis(const btVector3& origin, const btVector3& forward,
                                        const btVector3& point) {
    const float lengthSquared = forward.length2();
    return lengthSquared > 0.0f ? (point - origin).dot(forward) / lengthSquared : 0.0f;
}

// Splits the way to the arena's centre into a part across my facing and a part along it, then
// measures the chord through me from side to side. Standing 2 from the centre with the centre
// exactly to one side, along is 0 and edge 4.2, so the rooms are 6.2 and 2.2.
Bobot::EdgeRoom Bobot::distancesToEdge(const btVector3& position, const btVector3& forward) {
    const double a = static_cast<double>(position.length());
    const double t = static_cast<double>(FighterFacts::Turn(forward, -position)) * RadiansPerDegree;
    const double lateral = std::sin(t) * a;
    const double along = std::cos(t) * a;
    // Outside the circle the square root has no value: the room is NaN and compares false.
    const double edge = std::sqrt(ArenaRadiusSquared - along * along);
    return EdgeRoom{edge + lateral, edge - lateral};
}

// Dashes away from the side the projectile passes on: s = -0.5 gives a dash right, s = 0.5 a dash
// left. Only at, say, 0.02 does the room to the edge decide. Nothing but MoveAction is written, so
// callers set Present and clear other inputs themselves.
void Bobot::avoidProjectileAccordingToParallelDistance(GameInput& input, float s, const btVector3& position,
                                                       const btVector3& forward) {
    if (std::abs(s) < StraightAtMe) {
        const EdgeRoom room = distancesToEdge(position, forward);
        // Equal rooms, or a room that is NaN, make the comparison false and give the left dash.
        input.MoveAction = static_cast<float>(room.Right) > static_cast<float>(room.Left)
                               ? PlayerAction::DashRight
                               : PlayerAction::DashLeft;
    } else if (s <= -StraightAtMe) {
        input.MoveAction = PlayerAction::DashRight;
    } else if (s >= StraightAtMe) {
        input.MoveAction = PlayerAction::DashLeft;
    }
}

// A stick tilt of 0.1 or less does not count as movement, and a guard pressed together with an
// attack or a dash is not a hold.
bool Bobot::inputIsHold(const GameInput& input) {
    return input.Present && !HasAttack(input) && !IsDash(input) &&
           (input.Hold || input.Axis2D.Magnitude() > 0.1f);
}

// Tick and Present survive so that the emptied input still belongs to the same tick. A tactic that
// goes on to press something sets Present itself.
void Bobot::ClearInput(GameInput& input) {
    const std::int32_t tick = input.Tick;
    const bool present = input.Present;
    input = GameInput{};
    input.Tick = tick;
    input.Present = present;
}

// ---- projectiles -------------------------------------------------------------------------

Bobot::GrenadeInfo Bobot::grenadeInfo() const {
    if (playing->Rival == nullptr) {
        return {};
    }
    return grenadeInfo(*playing, ProjectileFacts::Of(*playing->Rival));
}

// Describes the first projectile in the list that is not dead. With none, the info keeps its
// defaults.
Bobot::GrenadeInfo Bobot::grenadeInfo(const Player& me, const std::vector<ProjectileFacts>& rivals) {
    GrenadeInfo info;
    const btVector3 myFloor = FighterFacts::Floor(me.Position);
    for (const ProjectileFacts& projectile : rivals) {
        if (projectile.Dead) {
            continue;
        }
        info.FloorPosition = FighterFacts::Floor(projectile.Position);
        // Points from the grenade to me. The tactics use only its length.
        info.FloorRelativeDistance = myFloor - info.FloorPosition;
        info.StartPosition = FighterFacts::Floor(projectile.StartPosition);
        info.DistanceToStart = myFloor - info.StartPosition;
        // The flight time is counted from the launch, so adding the start tick gives a match tick
        // that can be compared with Now().
        info.ExplodeTick =
            ProjectileFacts::GrenadeExplodeTick(projectile.Speed.y(), projectile.StartPosition.y()) +
            static_cast<float>(projectile.StartTick);
        info.Position = projectile.Position;
        info.StartTick = projectile.StartTick;
        break;
    }
    return info;
}

Bobot::RocketInfo Bobot::rocketInfo() const {
    if (playing->Rival == nullptr) {
        return {};
    }
    return rocketInfo(*playing, ProjectileFacts::Of(*playing->Rival));
}

Bobot::RocketInfo Bobot::rocketInfo(const Player& me, const std::vector<ProjectileFacts>& rivals) {
    RocketInfo info;
    const btVector3 myFloor = FighterFacts::Floor(me.Position);
    for (const ProjectileFacts& projectile : rivals) {
        const btVector3 direction = ExtendVector3::Normalized(FighterFacts::Floor(projectile.Speed));
        const float ahead =
            forwardDistancetoPointAxis(FighterFacts::Floor(projectile.Position), direction, myFloor);
        const float lateral = rightDistanceToPointAxis(projectile.Position, direction, me.Position);
        if (ahead >= 0.0f && !projectile.Dead) {
            info.Position = projectile.Position;
            info.Forward = direction;
            info.Valid = true;
            info.ParallelDistanceToPlayer = lateral;
            break;
        }
    }
    return info;
}

namespace {

// A fact of the tick, worked out the first time a tactic asks for it.
template <class Fact, class Make>
Fact Once(std::optional<Fact>& slot, Make&& make) {
    // The slots live in tickProjectiles, which VeryGoodBot empties at the end of its tick, so a
    // stored fact never outlasts the tick it was worked out for.
    if (!slot) {
        slot = make();
    }
    return *slot;
}

}  // namespace

// Inside VeryGoodBot the answer is worked out once from the shared list. Anywhere else it is
// worked out afresh on each call, and Rival must then be set because it is dereferenced.
std::optional<ProjectileFacts> Bobot::Closest(const Game& game) const {
    if (!tickProjectiles) {
        return GetClosestProjectile(game, *playing, *playing->Rival);
    }
    return Once(tickProjectiles->Closest, [&] { return ClosestProjectile(*playing, tickProjectiles->Live); });
}

Bobot::GrenadeInfo Bobot::Grenade() const {
    if (!tickProjectiles) {
        return grenadeInfo();
    }
    return Once(tickProjectiles->Grenade, [&] { return grenadeInfo(*playing, tickProjectiles->Live); });
}

Bobot::RocketInfo Bobot::Rocket() const {
    if (!tickProjectiles) {
        return rocketInfo();
    }
    return Once(tickProjectiles->Rocket, [&] { return rocketInfo(*playing, tickProjectiles->Live); });
}

// ---- entry operations ----------------------------------------------------------------------

// "Now" is the match clock's tick, which the world's Player1 reads once the world has stepped.
bool Bobot::avoidFlinches(const Game&, GameInput& input) {
    // A hold taken at tick 100 is repeated up to tick 121, whatever comes in. From 122 to 165 new
    // holds are emptied, while attacks and dashes pass. From 166 the next hold is taken and starts
    // the count again. The result tells whether the input was rewritten, so taking a new hold
    // returns false.
    const std::int64_t now = Now();
    const std::int64_t since = now - lastHoldTick;
    const bool hold = inputIsHold(input);
    if (since > HoldPauseEndTick && hold) {
        lastHoldTick = static_cast<std::int32_t>(now);
        lastHoldInput = input;
        return false;
    }
    if (since > HoldKeptTicks && since <= HoldPauseEndTick && hold) {
        ClearInput(input);
        return true;
    }
    if (since <= HoldKeptTicks) {
        // The remembered input carries the tick it was first played on, so the current tick is put
        // back.
        const std::int32_t tick = input.Tick;
        input = lastHoldInput;
        input.Tick = tick;
        return true;
    }
    return false;
}

// Takes away the punches just where they would count, near the rival and facing it, and the ranged
// attack everywhere. Movement, guard and dashes are left alone. The result is true even when
// nothing was pressed.
bool Bobot::preventGoodStuff(GameInput& input, const StateRecord& record) const {
    if (static_cast<double>(Length(record.RelativePosition)) <= 1.2 * distances.LightFirst &&
        std::abs(record.FloorRelativeAngle) < 10.0f) {
        input.AttackLeft = false;
        input.AttackRight = false;
    }
    input.AttackRanged = false;
    return true;
}

// Discards the incoming input and builds a new one on top of a guard. The tactics run in a fixed
// order and later ones overwrite earlier ones, so moving a call changes which one wins. Rival must
// be set, since punish reads it straight away.
bool Bobot::VeryGoodBot(const Game& game, GameInput& input, const StateRecord& record) {
    // Reads the rival's projectiles once for the whole tick. The destructor drops them on the way
    // out, so nothing is carried over to the next tick.
    struct Facts {
        explicit Facts(const Bobot& bot) : bot(bot) {
            bot.tickProjectiles.emplace();
            if (bot.playing->Rival != nullptr) {
                bot.tickProjectiles->Live = ProjectileFacts::Of(*bot.playing->Rival);
            }
        }
        ~Facts() { bot.tickProjectiles.reset(); }
        const Bobot& bot;
    } facts(*this);
    ClearInput(input);
    input.Present = true;
    input.Hold = true;
    // All three run each tick and their results are kept, not chained with a short-circuit,
    // because getCloser also keeps the walk-in's timers up to date.
    const bool punished = punish(input, record);
    const bool closer = getCloser(game, input, record);
    const bool back = walkBackIfTooClose(input, record);
    if (!punished && !closer && !back) {
        avoidFlinches(game, input);
    }
    // The tactics above may have emptied the input, so the guard is put back before the vetoes.
    // Walks and dashes chosen so far carry it too.
    input.Present = true;
    input.Hold = true;
    // The vetoes act only on attacks chosen so far. throwGrenades and throwPunch come later and
    // make their own checks of angle and distance.
    preventStupidStuff(input, record);
    preventDangerousStuff(input);
    avoidGrenade(game, input);
    avoidRocket(game, input);
    throwGrenades(game, input, record);
    throwPunch(input, record);
    // Comes after the dodges and the punch because its guard has to be able to wipe them out.
    tryPerfectShield(game, input, record);
    blockPunish(input, record);
    combo(input);
    return true;
}

// Unlike VeryGoodBot, works on the input it is given. The result is always true, as it comes from
// preventGoodStuff.
bool Bobot::StupidBot(const Game& game, GameInput& input, const StateRecord& record) {
    avoidFlinches(game, input);
    return preventGoodStuff(input, record);
}

// ---- single tactics ------------------------------------------------------------------------

bool Bobot::punish(GameInput& input, const StateRecord& record) const {
    const Player& rival = *playing->Rival;
    if (Length(record.RelativePosition) <= distances.HeavyFirst &&
        std::abs(FighterFacts::Turn(rival.Forward(), playing->Position - rival.Position)) > 30.0f &&
        std::abs(record.FloorRelativeAngle) < 5.0f) {
        ClearInput(input);
        input.Present = true;
        input.AttackRight = true;
        return true;
    }
    return false;
}

// Tries four ways in turn and stops at the first that applies: a dash past a rocket, a dash across
// a long gap, a rare random dash, and a walk forward in bouts. False means that this tick brings
// no approach.
bool Bobot::getCloser(const Game&, GameInput& input, const StateRecord& record) {
    const float distance = Length(record.RelativePosition);
    bool sideDashes = true;
    bool chargeDash = true;
    if (record.ClosestProjectileType == EmissionType::Rocket) {
        const RocketInfo rocket = Rocket();
        if (rocket.Valid) {
            // Signed on purpose: only a rocket passing on my right forces the dash.
            if (rocket.ParallelDistanceToPlayer <= avoidRocketDistance) {
                // Covers a rocket on my line or anywhere to the other side. The approach stops
                // here for this tick, before the walk-in's timers are touched, and avoidRocket
                // decides later whether to step aside.
                return false;
            }
            Log::Info("forced forward dash");
            input.Present = true;
            input.MoveAction = PlayerAction::DashForward;
            return true;
        }
    }
    if (record.ClosestProjectileType == EmissionType::Grenade) {
        const float lateral = rightDistanceToPointAxis(FighterFacts::Floor(playing->Position),
                                                       playing->Forward(), Grenade().FloorPosition);
        if (std::abs(lateral) <= GrenadeDanger) {
            chargeDash = false;  // straight to the occasional dash
        } else {
            sideDashes = false;
        }
    }
    // While the rival is firing a rocket only this long dash is left out. The random dash and the
    // walk remain possible.
    if (chargeDash && !(playing->Rival != nullptr && FighterFacts::InAttack(*playing->Rival) &&
                        FighterFacts::StateAction(*playing->Rival) == PlayerAction::RocketAttack)) {
        // With a dash of 2 and a heavy reach of 1.5 the limit is 4.5, so a forward dash still ends
        // at more than 2.5, outside that reach.
        if (static_cast<double>(distance) >
            1.5 * static_cast<double>(dashForwardDistasnce) + static_cast<double>(distances.HeavyFirst)) {
            input.Present = true;
            if (!sideDashes) {
                input.MoveAction = PlayerAction::DashForward;
            } else {
                const std::int32_t r = Random(100);
                // Random(100) gives 0 to 99, so 21 draws go left, 20 go right and 59 go forward.
                input.MoveAction = r <= 20   ? PlayerAction::DashLeft
                                   : r <= 40 ? PlayerAction::DashRight
                                             : PlayerAction::DashForward;
            }
            return true;
        }
    }
    // The distance is tested first, so no number is drawn when the rival is near.
    if (static_cast<double>(distance) > 1.1 * static_cast<double>(dashForwardDistasnce) &&
        Random(1000) > RandomDashAbove) {
        input.Present = true;
        static constexpr PlayerAction dashes[] = {PlayerAction::DashLeft, PlayerAction::DashRight,
                                                  PlayerAction::DashForward};
        input.MoveAction = dashes[Random(3)];
        return true;
    }
    const std::int64_t now = Now();
    // A start of -1 means no walk is running. One begun at tick 100 may last through 130, and at
    // 131 the start goes back to -1. With a wait of 40 the next begins at 170, counted from the
    // last tick of the walk. Up to tick 29 the -1 itself passes the first test, so a walk can
    // begin at once.
    if (now - getCloserTickStart <= WalkInTicks || now - lastGetCloserTick >= waitForNextGetCloser) {
        if (getCloserTickStart < 0) {
            getCloserTickStart = static_cast<std::int32_t>(now);
            waitForNextGetCloser = random->Range(WalkInPauseMin, WalkInPauseMax);
        }
        lastGetCloserTick = static_cast<std::int32_t>(now);
        // An attack from punish must not be turned into a walk. If the rival is already near
        // enough, control falls through to the reset below, which ends the walk early.
        if (distance > distances.LightFull && !HasAttack(input) && !IsDash(input)) {
            input.Present = true;
            input.Axis2D = {0.0f, 1.0f};
            return true;
        }
    }
    getCloserTickStart = -1;
    return false;
}

// getCloser walks forward only beyond LightFull, and this walks back only at 0.7 of it or less.
// With a LightFull of 2 nothing moves the bot between 1.4 and 2, which keeps it from stepping to
// and fro.
bool Bobot::walkBackIfTooClose(GameInput& input, const StateRecord& record) const {
    if (static_cast<double>(Length(record.RelativePosition)) <=
            0.7 * static_cast<double>(distances.LightFull) &&
        !HasAttack(input) && !IsDash(input)) {
        ClearInput(input);
        input.Present = true;
        input.Axis2D = {0.0f, -1.0f};
        return true;
    }
    return false;
}

// Each attack has its own limits: both punches need an angle of 7 or less and their own reach,
// while the ranged attack needs 5 or less and a distance above 3. The result tells that a limit
// was exceeded, not that an attack was actually pressed.
bool Bobot::preventStupidStuff(GameInput& input, const StateRecord& record) const {
    bool acted = false;
    const float distance = Length(record.RelativePosition);
    const float angle = std::abs(record.FloorRelativeAngle);
    if (angle > 7.0f) {
        input.AttackLeft = false;
        input.AttackRight = false;
        acted = true;
    }
    if (distance > distances.LightFirst) {
        input.AttackLeft = false;
        acted = true;
    }
    if (distance > distances.HeavyFirst) {
        input.AttackRight = false;
        acted = true;
    }
    if (angle > 5.0f || distance <= RangedMinimumDistance) {
        input.AttackRanged = false;
        acted = true;
    }
    return acted;
}

bool Bobot::preventDangerousStuff(GameInput& input) const {
    const Player& rival = *playing->Rival;
    // Up to its first active tick the rival's blow is still to come, so a punch started now could
    // run into it. Later than that the punch is left in.
    if ((input.AttackLeft || input.AttackRight) && FighterFacts::InAttack(rival) &&
        FighterFacts::ElapsedTicks(rival) <= FighterFacts::FirstActiveTick(rival)) {
        ClearInput(input);
        return true;
    }
    return false;
}

bool Bobot::avoidGrenade(const Game& game, GameInput& input) const {
    const std::optional<ProjectileFacts> closest = Closest(game);
    if (!closest || closest->Type != EmissionType::Grenade) {
        return false;
    }
    const GrenadeInfo grenade = Grenade();
    // Dashes only while there is time to get clear. Suppose ExplodeTick is 200, the input delay 4
    // and grenadeFloorSafeTime 10: the dash is chosen up to tick 184. Close to the blast,
    // tryPerfectShield guards instead.
    if (grenade.ExplodeTick - BlastMarginTicks - InputDelayTicks - static_cast<float>(grenadeFloorSafeTime) >=
            static_cast<float>(Now()) &&
        Length(grenade.FloorRelativeDistance) < GrenadeDanger) {
        ClearInput(input);
        input.Present = true;
        avoidProjectileAccordingToParallelDistance(
            input,
            rightDistanceToPointAxis(FighterFacts::Floor(playing->Position), playing->Forward(),
                                     grenade.FloorPosition),
            playing->Position, playing->Forward());
        return true;
    }
    return false;
}

bool Bobot::avoidRocket(const Game& game, GameInput& input) const {
    const std::optional<ProjectileFacts> closest = Closest(game);
    if (!closest || closest->Type != EmissionType::Rocket) {
        return false;
    }
    const RocketInfo rocket = Rocket();
    // Here the side does not matter, unlike in getCloser. The input is not cleared, so the guard
    // stays on beside the dash.
    if (rocket.Valid && std::abs(rocket.ParallelDistanceToPlayer) < avoidRocketDistance) {
        input.Present = true;
        avoidProjectileAccordingToParallelDistance(input, rocket.ParallelDistanceToPlayer, playing->Position,
                                                   playing->Forward());
        return true;
    }
    return false;
}

bool Bobot::throwGrenades(const Game& game, GameInput& input, const StateRecord& record) {
    // The sign of the angle is dropped and its size must lie within 10 of 180: -175 is 5 off and
    // passes, 160 is 20 off and does not.
    if (std::abs(180.0f - std::abs(record.RelativeAngle)) > 10.0f ||
        Length(record.RelativePosition) < throwGrenadeSafeDistance) {
        return false;
    }
    const std::optional<ProjectileFacts> closest = Closest(game);
    if (closest && closest->Type == EmissionType::Grenade) {
        const GrenadeInfo grenade = Grenade();
        // Holds back while the rival's grenade is near me or still in the air.
        if (Length(grenade.FloorRelativeDistance) < GrenadeDanger || grenade.Position.y() > 0.0f) {
            return false;
        }
    }
    if (Random(1000) > GrenadeThrowAbove) {
        // Clearing also lifts the guard, in which no attack would start. The result stays false
        // even after a throw, so only the input shows it.
        ClearInput(input);
        input.Present = true;
        input.AttackRanged = true;
    }
    return false;
}

bool Bobot::throwPunch(GameInput& input, const StateRecord& record) {
    const float distance = Length(record.RelativePosition);
    if (std::abs(FighterFacts::Turn(record.RelativePosition, playing->Forward())) > 10.0f ||
        distance > distances.HeavyFirst) {
        return false;
    }
    // RelativePosition runs from me to the rival, so its negative is the direction in which the
    // rival would have to look to face me.
    const bool turnedAway =
        std::abs(FighterFacts::Turn(-record.RelativePosition, playing->Rival->Forward())) > 20.0f;
    // A rival turned away is punched every time. The draw is made only when it faces me.
    if (turnedAway || Random(1000) >= PunchFrom) {
        input.Present = true;
        // The guard the tactics hold by default would keep the fighter in its block, where no attack
        // starts: against a rival in reach that never attacks, it would guard for ever.
        input.Hold = false;
        if (distance > distances.LightFirst) {
            input.AttackRight = true;
        } else {
            input.AttackLeft = true;
        }
        return true;
    }
    return false;
}

// Checks the threats in order: a rocket about to arrive, a grenade about to blast, a launch to
// sidestep, and a melee attack to guard. The guard clears the whole input, including a dash or a
// punch chosen earlier in the tick.
bool Bobot::tryPerfectShield(const Game& game, GameInput& input, const StateRecord& record) {
    const Player& rival = *playing->Rival;
    const float distance = Length(record.RelativePosition);
    const auto guard = [&input] {
        ClearInput(input);
        input.Present = true;
        input.Hold = true;
    };
    const std::optional<ProjectileFacts> closest = Closest(game);
    // The last test concerns the distance to the rival, not to the rocket.
    if (closest && closest->Type == EmissionType::Rocket &&
        Length(record.RelativePositionToClosestProjectile) < RocketGuardDistance &&
        std::abs(record.FloorRelativeAngleToClosestProjectile) < 20.0f && distance <= rocketBlockDistance) {
        guard();
        return true;
    }
    if (closest && closest->Type == EmissionType::Grenade) {
        const btVector3 myFloor = FighterFacts::Floor(playing->Position);
        std::vector<ProjectileFacts> fresh;
        // Refers to the tick's list without copying it. Outside VeryGoodBot the list is read into
        // fresh, which has to outlive the loop.
        const std::vector<ProjectileFacts>& rivals =
            tickProjectiles ? tickProjectiles->Live : (fresh = ProjectileFacts::Of(rival));
        for (const ProjectileFacts& projectile : rivals) {
            // Only a grenade lying on the floor is about to blast.
            if (projectile.Position.y() != 0.0f) {
                continue;
            }
            // The same blast tick as in grenadeInfo, less the margin and the input delay. For a
            // blast at 200 and a delay of 4 this is 194, and the guard goes up from that tick on.
            const float explodeTick =
                ProjectileFacts::GrenadeExplodeTick(projectile.Speed.y(), projectile.StartPosition.y()) +
                static_cast<float>(projectile.StartTick) - BlastMarginTicks - InputDelayTicks;
            if (Length(myFloor - FighterFacts::Floor(projectile.Position)) <= GrenadeDanger &&
                explodeTick <= static_cast<float>(Now())) {
                guard();
                return true;
            }
        }
    }
    if (!FighterFacts::InAttack(rival)) {
        return false;
    }
    const PlayerAction attack = FighterFacts::StateAction(rival);
    const std::int32_t elapsed = FighterFacts::ElapsedTicks(rival);
    if (attack == PlayerAction::GrenadeAttack || attack == PlayerAction::RocketAttack) {
        if (elapsed >= LaunchDodgeFrom && elapsed <= LaunchDodgeTo && distance < LaunchDodgeDistance) {
            input.MoveAction = Random(2) == 1 ? PlayerAction::DashRight : PlayerAction::DashLeft;
            input.Present = true;
            return true;
        }
        // A launch outside the dodge window ends here, so the melee guard below never answers one.
        return false;
    }
    // A guard pressed now takes effect InputDelay ticks later. With a first active tick of 12 and
    // a delay of 4, it is pressed up to elapsed tick 8 and no longer from 9, when it would come
    // too late.
    if (elapsed <= FighterFacts::FirstActiveTick(rival) - Bobot::InputDelay && distance <= GuardDistance) {
        guard();
        return true;
    }
    return false;
}

bool Bobot::blockPunish(GameInput& input, const StateRecord& record) const {
    const Player& rival = *playing->Rival;
    // Strikes back once the second heavy attack is past its first active tick. Running after
    // tryPerfectShield, it replaces a guard set there.
    if (record.OtherPlayerAction == PlayerAction::HeavyAttack2 &&
        FighterFacts::ElapsedTicks(rival) > FighterFacts::FirstActiveTick(rival) &&
        Length(record.RelativePosition) < distances.LightFirst) {
        ClearInput(input);
        input.Present = true;
        input.AttackLeft = true;
        return true;
    }
    return false;
}

// Keeps pressing the button of the attack that landed, so that the next one in the chain follows.
// The third attacks and the launches are not remembered, as nothing is chained after them.
bool Bobot::combo(GameInput& input) {
    const Hit& hit = playing->lastHit;
    if (hit.Valid && !hit.Blocked && !hit.Invincible && hit.PlayerAction != PlayerAction::Attack3 &&
        hit.PlayerAction != PlayerAction::HeavyAttack3 && hit.PlayerAction != PlayerAction::GrenadeAttack &&
        hit.PlayerAction != PlayerAction::RocketAttack) {
        // Marks the hit with the start tick of my current state. On later ticks without a new hit,
        // the mark holds only while that start tick is unchanged. Once another state has begun, it
        // is reset to -1.
        lastHitTick = FighterFacts::OriginalStartTick(*playing);
        lastHitAction = hit.PlayerAction;
    }
    if (lastHitTick < 0) {
        return false;
    }
    if (lastHitTick != FighterFacts::OriginalStartTick(*playing)) {
        lastHitTick = -1;
        return false;
    }
    // Adds to the input without clearing it, so what earlier tactics chose stays in place.
    input.Present = true;
    if (lastHitAction == PlayerAction::Attack1 || lastHitAction == PlayerAction::Attack2) {
        input.AttackLeft = true;
    } else if (lastHitAction == PlayerAction::HeavyAttack1 || lastHitAction == PlayerAction::HeavyAttack2) {
        input.AttackRight = true;
    }
    return true;
}

}  // namespace Velmor::Ai
