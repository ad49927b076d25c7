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
    // Builds the fighter's copies of the four reactions up front, so no stun allocates inside
    // a tick. Reactions the content lacks are left to fail when played.
    void Prepare(Velmor::Player& player);
    void Enter() override;

private:
    const ActionData& Construct(const ActionData& reaction, const ActionData& stun) const;

    struct Constructed {
        const ActionData* Reaction = nullptr;
        const ActionData* Stun = nullptr;
        std::unique_ptr<ActionData> Timeline;
    };

    mutable std::vector<Constructed> constructed;
    // The generic stun's timeline, looked up once.
    mutable const GameDataHolder* stunFrom = nullptr;
    mutable const ActionData* stun = nullptr;
};

}  // namespace Velmor
