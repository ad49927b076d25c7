/*
 * Picks a reaction for the hit taken and plays a timeline joined from two sources: the reaction's
 * animation and the generic stun's player track. Enter chooses the action, and CurrentActionData
 * then resolves it through Construct, which keeps each built timeline for reuse. Prepare fills
 * that store beforehand for the fighter's weapon, so it has to run before the first stun if that
 * stun is not to allocate.
 */
#include "simulation/states/HitStunState.h"

#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

// Attack1 to Attack3 give the plain reactions, any other action the heavy ones. Only Left selects
// a left reaction, so Attack2 from the Front gives HitFrontRight.
PlayerAction HitStunState::ReactionFor(Velmor::PlayerAction hitBy, AttackDirection direction) {
    const bool left = direction == AttackDirection::Left;
    if (hitBy == PlayerAction::Attack1 || hitBy == PlayerAction::Attack2 || hitBy == PlayerAction::Attack3) {
        return left ? PlayerAction::HitFrontLeft : PlayerAction::HitFrontRight;
    }
    return left ? PlayerAction::HitFrontHeavyLeft : PlayerAction::HitFrontHeavyRight;
}

void HitStunState::Enter() {
    StuntStateBase::Enter();
    // A stun started without a hit the rival has a record for (a restored or scripted one)
    // reacts as to a hit from the front.
    AttackDirection direction = AttackDirection::Front;
    if (Player->Rival != nullptr) {
        if (const AttackData* attack = Player->Rival->FindAttackData(hitTakenPlayerAction)) {
            direction = attack->Direction;
        }
    }
    PlayerAction = ReactionFor(hitTakenPlayerAction, direction);
}

void HitStunState::Prepare(Velmor::Player& player) {
    const GameDataHolder& content = player.GameDataHolder();
    const ActionData* stun = content.FindActionData(PlayerAction::HitStun);
    if (stun == nullptr) {
        return;
    }
    for (const Velmor::PlayerAction reaction :
         {PlayerAction::HitFrontLeft, PlayerAction::HitFrontRight, PlayerAction::HitFrontHeavyLeft,
          PlayerAction::HitFrontHeavyRight}) {
        if (const ActionData* source = content.FindActionData(player.Weapon, reaction)) {
            Construct(*source, *stun);
        }
    }
}

const ActionData& HitStunState::CurrentActionData() const {
    const GameDataHolder& content = Player->GameDataHolder();
    // The lookup is repeated only when the fighter's content is a different object from the one
    // the pointer came from.
    if (stunFrom != &content) {
        stun = &content.GetActionData(PlayerAction::HitStun);
        stunFrom = &content;
    }
    return Construct(StateWithPlayerAction::CurrentActionData(), *stun);
}

const ActionData& HitStunState::Construct(const ActionData& reaction, const ActionData& stun) const {
    for (const Constructed& entry : constructed) {
        // Sources are matched by address, not by content, so they have to stay in place for as
        // long as this state uses them.
        if (entry.Reaction == &reaction && entry.Stun == &stun) {
            return *entry.Timeline;
        }
    }
    // Built once per reaction, so later stuns allocate nothing.
    auto timeline = std::make_unique<ActionData>();
    timeline->Length = ConstructedLength;
    const auto& clips = reaction.AnimatorTrack.Clips;
    // At most two clips are copied, and the last one copied is stretched: clips ending at 12 and
    // 30 become 12 and 200, and a third is dropped.
    if (!clips.empty()) {
        timeline->AnimatorTrack.Clips.push_back(clips[0]);
        if (clips.size() >= 2) {
            timeline->AnimatorTrack.Clips.push_back(clips[1]);
        }
        timeline->AnimatorTrack.Clips.back().Out = ConstructedLength;
    }
    timeline->PlayerTrack = stun.PlayerTrack;
    // The vector owns the timeline through a pointer, so references returned earlier stay valid
    // when it grows.
    constructed.push_back({&reaction, &stun, std::move(timeline)});
    return *constructed.back().Timeline;
}

}  // namespace Velmor
