#pragma once

#include <memory>
#include <vector>

#include "core/gameplay/AttackDirection.h"
#include "simulation/states/StuntStateBase.h"

namespace Velmor {

// Stunned by an unblocked hit. Plays a hit reaction chosen from the hit, held on its last
// clip for as long as the stun lasts, with the generic stun's root motion.
class HitStunState : public StuntStateBase {
public:
    // The reaction timelines run this long, so the held clip outlasts any stun.
    static constexpr std::int32_t ConstructedLength = 200;

    HitStunState() : StuntStateBase(PlayerStateName::HitStun, PlayerAction::HitStun) {}

    static Velmor::PlayerAction ReactionFor(Velmor::PlayerAction hitBy, AttackDirection direction);

    // The fighter's own copy of the reaction, built once per reaction timeline: the shared
    // content is never changed.
    const ActionData& CurrentActionData() const override;
    void Enter() override;

private:
    struct Constructed {
        const ActionData* Reaction = nullptr;
        const ActionData* Stun = nullptr;
        std::unique_ptr<ActionData> Timeline;
    };

    mutable std::vector<Constructed> constructed;
};

}  // namespace Velmor
