#pragma once

#include <LinearMath/btVector3.h>

#include <array>
#include <string>
#include <utility>

#include "core/gameplay/PlayerWeapon.h"
#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// Walking with the stick: forward and back along the facing, sideways around the rival.
// The walk action is chosen every tick from eight 45-degree sectors of the stick.
class WalkState : public StateWithPlayerAction {
public:
    WalkState();

    struct AngleDefinition {
        Velmor::PlayerAction Action;
        int Start;  // degrees
        int Width;  // degrees
    };
    // In search order.
    static constexpr std::array<AngleDefinition, 8> angleDefinitions{{
        {PlayerAction::WalkForward, 0, 45},
        {PlayerAction::WalkForwardRight, 45, 45},
        {PlayerAction::WalkRight, 90, 45},
        {PlayerAction::WalkBackwardRight, 135, 45},
        {PlayerAction::WalkBackward, 180, 45},
        {PlayerAction::WalkBackwardLeft, 225, 45},
        {PlayerAction::WalkLeft, 270, 45},
        {PlayerAction::WalkForwardLeft, 315, 45},
    }};

    bool Interruptible() const override { return true; }
    // The walk animation for the fighter's weapon ("WalkLeft_Chain").
    std::string_view AnimationName() const override;
    StateSnapshot Snapshot() const override;
    void SyncSnapshot(const StateSnapshot& snapshot) override;
    void Enter() override;

    const btVector3& MoveDirection() const { return moveDirection; }

    // The walk action of a floor direction; keeps the current one when no sector matches.
    void setPlayerAction(const btVector3& direction);

protected:
    void _Tick() override;
    // Its step raises nothing from the timeline.
    bool LastStepRaisedTimeline() const override { return false; }

private:
    // Indexed by walk sector, then by PlayerWeapon.
    std::array<std::array<std::string, 3>, 8> animationNames;
    btVector3 moveDirection{0.0f, 0.0f, 0.0f};
};

}  // namespace Velmor
