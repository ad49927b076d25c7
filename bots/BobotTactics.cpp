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

float Angle(const btVector3& from, const btVector3& to) {
    return ExtendVector3::SignedAngle(from, to, ExtendVector3::Up());
}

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
    const btVector3 right(forward.z(), 0.0f, -forward.x());
    const float lengthSquared = right.length2();
    return lengthSquared > 0.0f ? (point - origin).dot(right) / lengthSquared : 0.0f;
}

float Bobot::forwardDistancetoPointAxis(const btVector3& origin, const btVector3& forward,
                                        const btVector3& point) {
    const float lengthSquared = forward.length2();
    return lengthSquared > 0.0f ? (point - origin).dot(forward) / lengthSquared : 0.0f;
}

Bobot::EdgeRoom Bobot::distancesToEdge(const btVector3& position, const btVector3& forward) {
    const double a = static_cast<double>(position.length());
    const double t = static_cast<double>(Angle(forward, -position)) * 0.017453292;
    const double lateral = std::sin(t) * a;
    const double along = std::cos(t) * a;
    // Outside the circle the square root has no value: the room is NaN and compares false.
    const double edge = std::sqrt(17.639997 - along * along);
    return EdgeRoom{edge + lateral, edge - lateral};
}

void Bobot::avoidProjectileAccordingToParallelDistance(GameInput& input, float s, const btVector3& position,
                                                       const btVector3& forward) {
    if (std::abs(s) < 0.05f) {
        const EdgeRoom room = distancesToEdge(position, forward);
        input.MoveAction = static_cast<float>(room.Right) > static_cast<float>(room.Left)
                               ? PlayerAction::DashRight
                               : PlayerAction::DashLeft;
    } else if (s <= -0.05f) {
        input.MoveAction = PlayerAction::DashRight;
    } else if (s >= 0.05f) {
        input.MoveAction = PlayerAction::DashLeft;
    }
}

bool Bobot::inputIsHold(const GameInput& input) {
    return input.Present && !HasAttack(input) && !IsDash(input) &&
           (input.Hold || input.Axis2D.Magnitude() > 0.1f);
}

void Bobot::ClearInput(GameInput& input) {
    const std::int32_t tick = input.Tick;
    const bool present = input.Present;
    input = GameInput{};
    input.Tick = tick;
    input.Present = present;
}

// ---- projectiles -------------------------------------------------------------------------

Bobot::GrenadeInfo Bobot::grenadeInfo() const {
    GrenadeInfo info;
    if (playing->Rival == nullptr) {
        return info;
    }
    const btVector3 myFloor = FighterFacts::Floor(playing->Position);
    for (const ProjectileFacts& projectile : ProjectileFacts::Of(*playing->Rival)) {
        if (projectile.Dead) {
            continue;
        }
        info.FloorPosition = FighterFacts::Floor(projectile.Position);
        info.FloorRelativeDistance = myFloor - info.FloorPosition;
        info.StartPosition = FighterFacts::Floor(projectile.StartPosition);
        info.DistanceToStart = myFloor - info.StartPosition;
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
    RocketInfo info;
    if (playing->Rival == nullptr) {
        return info;
    }
    const btVector3 myFloor = FighterFacts::Floor(playing->Position);
    for (const ProjectileFacts& projectile : ProjectileFacts::Of(*playing->Rival)) {
        const btVector3 direction = ExtendVector3::Normalized(FighterFacts::Floor(projectile.Speed));
        const float ahead =
            forwardDistancetoPointAxis(FighterFacts::Floor(projectile.Position), direction, myFloor);
        const float lateral = rightDistanceToPointAxis(projectile.Position, direction, playing->Position);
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

// ---- entry operations ----------------------------------------------------------------------

// "Now" is the match clock's tick, which the world's Player1 reads once the world has stepped.
bool Bobot::avoidFlinches(const Game&, GameInput& input) {
    const std::int64_t now = Now();
    const std::int64_t since = now - lastHoldTick;
    const bool hold = inputIsHold(input);
    if (since > 65 && hold) {
        lastHoldTick = static_cast<std::int32_t>(now);
        lastHoldInput = input;
        return false;
    }
    if (since >= 22 && since <= 65 && hold) {
        ClearInput(input);
        return true;
    }
    if (since <= 21) {
        const std::int32_t tick = input.Tick;
        input = lastHoldInput;
        input.Tick = tick;
        return true;
    }
    return false;
}

bool Bobot::preventGoodStuff(GameInput& input, const StateRecord& record) const {
    if (static_cast<double>(Length(record.RelativePosition)) <= 1.2 * distances.LightFirst &&
        std::abs(record.FloorRelativeAngle) < 10.0f) {
        input.AttackLeft = false;
        input.AttackRight = false;
    }
    input.AttackRanged = false;
    return true;
}

bool Bobot::VeryGoodBot(const Game& game, GameInput& input, const StateRecord& record) {
    ClearInput(input);
    input.Present = true;
    input.Hold = true;
    const bool punished = punish(input, record);
    const bool closer = getCloser(game, input, record);
    const bool back = walkBackIfTooClose(input, record);
    if (!punished && !closer && !back) {
        avoidFlinches(game, input);
    }
    input.Present = true;
    input.Hold = true;
    preventStupidStuff(input, record);
    preventDangerousStuff(input);
    avoidGrenade(game, input);
    avoidRocket(game, input);
    throwGrenades(game, input, record);
    throwPunch(input, record);
    tryPerfectShield(game, input, record);
    blockPunish(input, record);
    combo(input);
    return true;
}

bool Bobot::StupidBot(const Game& game, GameInput& input, const StateRecord& record) {
    avoidFlinches(game, input);
    return preventGoodStuff(input, record);
}

// ---- single tactics ------------------------------------------------------------------------

bool Bobot::punish(GameInput& input, const StateRecord& record) const {
    const Player& rival = *playing->Rival;
    if (Length(record.RelativePosition) <= distances.HeavyFirst &&
        std::abs(Angle(rival.Forward(), playing->Position - rival.Position)) > 30.0f &&
        std::abs(record.FloorRelativeAngle) < 5.0f) {
        ClearInput(input);
        input.Present = true;
        input.AttackRight = true;
        return true;
    }
    return false;
}

bool Bobot::getCloser(const Game&, GameInput& input, const StateRecord& record) {
    const float distance = Length(record.RelativePosition);
    bool sideDashes = true;
    bool chargeDash = true;
    if (record.ClosestProjectileType == EmissionType::Rocket) {
        const RocketInfo rocket = rocketInfo();
        if (rocket.Valid) {
            // Signed on purpose: only a rocket passing on my right forces the dash.
            if (rocket.ParallelDistanceToPlayer <= avoidRocketDistance) {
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
                                                       playing->Forward(), grenadeInfo().FloorPosition);
        if (std::abs(lateral) <= 2.5f) {
            chargeDash = false;  // straight to the occasional dash
        } else {
            sideDashes = false;
        }
    }
    if (chargeDash && !(playing->Rival != nullptr && FighterFacts::InAttack(*playing->Rival) &&
                        FighterFacts::StateAction(*playing->Rival) == PlayerAction::RocketAttack)) {
        if (static_cast<double>(distance) >
            1.5 * static_cast<double>(dashForwardDistasnce) + static_cast<double>(distances.HeavyFirst)) {
            input.Present = true;
            if (!sideDashes) {
                input.MoveAction = PlayerAction::DashForward;
            } else {
                const std::int32_t r = Random(100);
                input.MoveAction = r <= 20   ? PlayerAction::DashLeft
                                   : r <= 40 ? PlayerAction::DashRight
                                             : PlayerAction::DashForward;
            }
            return true;
        }
    }
    if (static_cast<double>(distance) > 1.1 * static_cast<double>(dashForwardDistasnce) &&
        Random(1000) > 960) {
        input.Present = true;
        static constexpr PlayerAction dashes[] = {PlayerAction::DashLeft, PlayerAction::DashRight,
                                                  PlayerAction::DashForward};
        input.MoveAction = dashes[Random(3)];
        return true;
    }
    const std::int64_t now = Now();
    if (now - getCloserTickStart <= 30 || now - lastGetCloserTick >= waitForNextGetCloser) {
        if (getCloserTickStart < 0) {
            getCloserTickStart = static_cast<std::int32_t>(now);
            waitForNextGetCloser = random->Range(30, 60);
        }
        lastGetCloserTick = static_cast<std::int32_t>(now);
        if (distance > distances.LightFull && !HasAttack(input) && !IsDash(input)) {
            input.Present = true;
            input.Axis2D = {0.0f, 1.0f};
            return true;
        }
    }
    getCloserTickStart = -1;
    return false;
}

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
    if (angle > 5.0f || distance <= 3.0f) {
        input.AttackRanged = false;
        acted = true;
    }
    return acted;
}

bool Bobot::preventDangerousStuff(GameInput& input) const {
    const Player& rival = *playing->Rival;
    if ((input.AttackLeft || input.AttackRight) && FighterFacts::InAttack(rival) &&
        FighterFacts::ElapsedTicks(rival) <= FighterFacts::FirstActiveTick(rival)) {
        ClearInput(input);
        return true;
    }
    return false;
}

bool Bobot::avoidGrenade(const Game& game, GameInput& input) const {
    const std::optional<ProjectileFacts> closest = GetClosestProjectile(game, *playing, *playing->Rival);
    if (!closest || closest->Type != EmissionType::Grenade) {
        return false;
    }
    const GrenadeInfo grenade = grenadeInfo();
    if (grenade.ExplodeTick - 2.0f - 8.0f - static_cast<float>(grenadeFloorSafeTime) >=
            static_cast<float>(Now()) &&
        Length(grenade.FloorRelativeDistance) < 2.5f) {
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
    const std::optional<ProjectileFacts> closest = GetClosestProjectile(game, *playing, *playing->Rival);
    if (!closest || closest->Type != EmissionType::Rocket) {
        return false;
    }
    const RocketInfo rocket = rocketInfo();
    if (rocket.Valid && std::abs(rocket.ParallelDistanceToPlayer) < avoidRocketDistance) {
        input.Present = true;
        avoidProjectileAccordingToParallelDistance(input, rocket.ParallelDistanceToPlayer, playing->Position,
                                                   playing->Forward());
        return true;
    }
    return false;
}

bool Bobot::throwGrenades(const Game& game, GameInput& input, const StateRecord& record) {
    if (std::abs(180.0f - std::abs(record.RelativeAngle)) > 10.0f ||
        Length(record.RelativePosition) < throwGrenadeSafeDistance) {
        return false;
    }
    const std::optional<ProjectileFacts> closest = GetClosestProjectile(game, *playing, *playing->Rival);
    if (closest && closest->Type == EmissionType::Grenade) {
        const GrenadeInfo grenade = grenadeInfo();
        if (Length(grenade.FloorRelativeDistance) < 2.5f || grenade.Position.y() > 0.0f) {
            return false;
        }
    }
    if (Random(1000) > 990) {
        ClearInput(input);
        input.Present = true;
        input.AttackRanged = true;
    }
    return false;
}

bool Bobot::throwPunch(GameInput& input, const StateRecord& record) {
    const float distance = Length(record.RelativePosition);
    if (std::abs(Angle(record.RelativePosition, playing->Forward())) > 10.0f ||
        distance > distances.HeavyFirst) {
        return false;
    }
    const bool turnedAway = std::abs(Angle(-record.RelativePosition, playing->Rival->Forward())) > 20.0f;
    if (turnedAway || Random(1000) >= 971) {
        input.Present = true;
        if (distance > distances.LightFirst) {
            input.AttackRight = true;
        } else {
            input.AttackLeft = true;
        }
        return true;
    }
    return false;
}

bool Bobot::tryPerfectShield(const Game& game, GameInput& input, const StateRecord& record) {
    const Player& rival = *playing->Rival;
    const float distance = Length(record.RelativePosition);
    const auto guard = [&input] {
        ClearInput(input);
        input.Present = true;
        input.Hold = true;
    };
    const std::optional<ProjectileFacts> closest = GetClosestProjectile(game, *playing, rival);
    if (closest && closest->Type == EmissionType::Rocket &&
        Length(record.RelativePositionToClosestProjectile) < 2.0f &&
        std::abs(record.FloorRelativeAngleToClosestProjectile) < 20.0f && distance <= rocketBlockDistance) {
        guard();
        return true;
    }
    if (closest && closest->Type == EmissionType::Grenade) {
        const btVector3 myFloor = FighterFacts::Floor(playing->Position);
        for (const ProjectileFacts& projectile : ProjectileFacts::Of(rival)) {
            // Only a grenade lying on the floor is about to blast.
            if (projectile.Position.y() != 0.0f) {
                continue;
            }
            const float explodeTick =
                ProjectileFacts::GrenadeExplodeTick(projectile.Speed.y(), projectile.StartPosition.y()) +
                static_cast<float>(projectile.StartTick) - 2.0f - 8.0f;
            if (Length(myFloor - FighterFacts::Floor(projectile.Position)) <= 2.5f &&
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
        if (elapsed >= 10 && elapsed <= 14 && distance < 2.6f) {
            input.MoveAction = Random(2) == 1 ? PlayerAction::DashRight : PlayerAction::DashLeft;
            input.Present = true;
            return true;
        }
        return false;
    }
    if (elapsed <= FighterFacts::FirstActiveTick(rival) - 8 && distance <= 2.0f) {
        guard();
        return true;
    }
    return false;
}

bool Bobot::blockPunish(GameInput& input, const StateRecord& record) const {
    const Player& rival = *playing->Rival;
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

bool Bobot::combo(GameInput& input) {
    const Hit& hit = playing->lastHit;
    if (hit.Valid && !hit.Blocked && !hit.Invincible && hit.PlayerAction != PlayerAction::Attack3 &&
        hit.PlayerAction != PlayerAction::HeavyAttack3 && hit.PlayerAction != PlayerAction::GrenadeAttack &&
        hit.PlayerAction != PlayerAction::RocketAttack) {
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
    input.Present = true;
    if (lastHitAction == PlayerAction::Attack1 || lastHitAction == PlayerAction::Attack2) {
        input.AttackLeft = true;
    } else if (lastHitAction == PlayerAction::HeavyAttack1 || lastHitAction == PlayerAction::HeavyAttack2) {
        input.AttackRight = true;
    }
    return true;
}

}  // namespace Velmor::Ai
