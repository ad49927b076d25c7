/*
 * Walks the fighter relative to its rival from the stick. Each step normalises the stick into
 * moveDirection, picks the walk action from its angle, then moves sideways, moves forward or back,
 * and finally turns towards the rival. This step replaces the base one without calling it, so a
 * walk raises no timeline events. The action and direction persist between steps and travel in the
 * snapshot.
 */
#include "simulation/states/WalkState.h"

#include <cmath>

#include "core/EnumNames.h"
#include "core/gameplay/GameTime.h"
#include "core/math/ExtendMath.h"
#include "core/math/ExtendVector.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

namespace {
constexpr float Shift = 22.5f;  // half the width of the forward sector
constexpr float DegToRad = 0.017453292f;
// Speeds below this count as none.
constexpr float MinSpeed = 0.01f;
}  // namespace

WalkState::WalkState() : StateWithPlayerAction(PlayerStateName::Walk, PlayerAction::None) {
    // Built once and stored because AnimationName returns a string_view, which needs characters
    // that outlive the call.
    for (std::size_t i = 0; i < angleDefinitions.size(); ++i) {
        for (std::size_t w = 0; w < EnumCount<PlayerWeapon>(); ++w) {
            animationNames[i][w] = std::string(EnumName(angleDefinitions[i].Action)) + "_" +
                                   std::string(EnumName(static_cast<PlayerWeapon>(w)));
        }
    }
}

std::string_view WalkState::AnimationName() const {
    const auto weapon = static_cast<std::size_t>(Player->Weapon);
    for (std::size_t i = 0; i < angleDefinitions.size(); ++i) {
        if (angleDefinitions[i].Action == PlayerAction && weapon < EnumCount<PlayerWeapon>()) {
            return animationNames[i][weapon];
        }
    }
    // No walk action chosen yet: the first sector's.
    return animationNames[0][weapon < EnumCount<PlayerWeapon>() ? weapon : 0];
}

StateSnapshot WalkState::Snapshot() const {
    StateSnapshot snapshot = StateWithPlayerAction::Snapshot();
    snapshot.MoveDirection = moveDirection;
    return snapshot;
}

void WalkState::SyncSnapshot(const StateSnapshot& snapshot) {
    StateWithPlayerAction::SyncSnapshot(snapshot);
    moveDirection = snapshot.MoveDirection;
}

void WalkState::Enter() {
    StateWithPlayerAction::Enter();
    Player->ResetHitboxes();
}

void WalkState::setPlayerAction(const btVector3& direction) {
    const float angle = ExtendVector3::SignedAngle(ExtendVector3::Forward(), direction, ExtendVector3::Up());
    // Adding 360 lifts negative angles before the wrap: -90 becomes 292.5, while -22.5 becomes
    // exactly 360 and wraps to 0.
    float shifted = ExtendMath::Repeat(angle + Shift + 360.0f, 360.0f);
    // The border between forward-left and forward wraps to 0; it belongs to (315, 360] as
    // every other border belongs to the sector below it.
    if (shifted == 0.0f) {
        shifted = 360.0f;
    }
    for (const AngleDefinition& definition : angleDefinitions) {
        // Shift moves the sectors by the same amount as the angle. A Start of 0 with a Width of 45
        // gives (0, 45], which is an unshifted angle above -22.5 and up to 22.5.
        const float from =
            Shift + static_cast<float>(definition.Start) - static_cast<float>(definition.Width) * 0.5f;
        const float to = from + static_cast<float>(definition.Width);
        // Open below and closed above, so adjoining sectors do not both claim a border. Without a
        // match PlayerAction keeps its earlier value.
        if (from < shifted && shifted <= to) {
            PlayerAction = definition.Action;
        }
    }
}

void WalkState::_Tick() {
    const Vector2 stick = Player->InputAxis2D;
    // A centred stick ends the walk before the normalising below, which has no direction to work
    // from in that case.
    if (stick == Vector2::Zero()) {
        Exit();
        return;
    }
    moveDirection = ExtendVector3::Normalized(btVector3(stick.x, 0.0f, stick.y));
    setPlayerAction(moveDirection);
    if (PlayerAction == PlayerAction::None) {
        // A first step whose stick matched no sector still plays a walk.
        PlayerAction = PlayerAction::WalkForward;
    }

    const float degrees =
        ExtendVector3::SignedAngle(ExtendVector3::Forward(), moveDirection, ExtendVector3::Up());
    const float radians = degrees * DegToRad;
    const float sine = static_cast<float>(std::sin(static_cast<double>(radians)));
    const float cosine = static_cast<float>(std::cos(static_cast<double>(radians)));

    Velmor::Player& rival = *Player->Rival;
    const float distance = (Player->Position - rival.Position).length();
    // The side speed grows with the distance to the rival: 0.6 up to about 1.2 apart, 1.3 at 1.8,
    // and 2 from about 2.4 on. The sine then scales it by how far sideways the stick points.
    float sideSpeed = std::fabs(sine) * ExtendMath::Clamp(1.1666666f * distance - 0.79999995f, 0.6f, 2.0f);
    if (sideSpeed < MinSpeed) {
        sideSpeed = 0.0f;
    }
    const bool backward = moveDirection.z() < 0.0f;
    float forwardSpeed = std::fabs(cosine) * (backward ? Player::WalkBackSpeed : Player::WalkSpeed);
    if (forwardSpeed < MinSpeed) {
        forwardSpeed = 0.0f;
    }
    // The speeds are magnitudes, so the sign comes from moveDirection. A stick with no sideways
    // part gets +x, but its side speed is then 0.
    const btVector3 sideDirection =
        moveDirection.x() < 0.0f ? btVector3(-1.0f, 0.0f, 0.0f) : btVector3(1.0f, 0.0f, 0.0f);
    const btVector3 forwardDirection = backward ? btVector3(0.0f, 0.0f, -1.0f) : btVector3(0.0f, 0.0f, 1.0f);

    // The side step is applied to Position first, so the gap measured below already includes it.
    Player->Position += Player::PredictMovePosition(sideSpeed * Gameplay::GameTime::TimePerTickInSeconds,
                                                    rival.FloorPosition(), sideDirection,
                                                    Player->FloorPosition(), Player->Rotation);

    const float radius = Player->BodyRadius();
    const float distanceAfterSide = (Player->Position - rival.Position).length();
    // Closing in stops when the gap is at most two body radii plus 0.01: with a radius of 0.3, at
    // 0.61 or less. Backing off skips this test, so fighters in contact can still part.
    if (backward || distanceAfterSide > 2.0f * radius + 0.01f) {
        Player->Position += Player::PredictMovePosition(
            forwardSpeed * Gameplay::GameTime::TimePerTickInSeconds, rival.FloorPosition(), forwardDirection,
            Player->FloorPosition(), Player->Rotation);
    }
    // Turned last, so both moves above use the rotation the fighter had when the step began.
    Player->RotatePlayerTowardsLock(Player::RotationSpeed);
}

}  // namespace Velmor
