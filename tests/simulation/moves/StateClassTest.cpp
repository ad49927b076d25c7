/*
 * Checks the class tests `Is` and `As` on state objects, with dynamic_cast as the reference for
 * `Is`. One fighter's state objects are each asked about every class in TestedStateClasses: one
 * helper unpacks that list and the other compares a single pair of object and class. The whole
 * table runs twice, so first and repeated answers are both compared, and a few named cases and the
 * null pointer follow.
 */
#include "simulation/states/StateClass.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "simulation/fighter/Player.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/BlockStartState.h"
#include "simulation/states/BlockState.h"
#include "simulation/states/BlockStunState.h"
#include "simulation/states/DashState.h"
#include "simulation/states/GrabReceiveState.h"
#include "simulation/states/GrabStartState.h"
#include "simulation/states/GrabState.h"
#include "simulation/states/GrabTechState.h"
#include "simulation/states/GrabWhiffState.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/IdleState.h"
#include "simulation/states/KnockDownDeadState.h"
#include "simulation/states/KnockDownState.h"
#include "simulation/states/LoseState.h"
#include "simulation/states/StuntStateBase.h"
#include "simulation/states/VictoryState.h"
#include "simulation/states/WakeUpState.h"
#include "simulation/states/WalkState.h"
#include "tests/simulation/moves/MovesFixture.h"

using namespace Velmor;

namespace {

template <typename T>
void ExpectTheAnswerOfDynamicCast(const State& state) {
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so it reduces
    // to a yes or no. EXPECT lets the remaining pairs run after a failure, and the typeid names
    // tell which pair failed.
    EXPECT_EQ(Is<T>(&state), dynamic_cast<const T*>(&state) != nullptr)
        << typeid(state).name() << " as " << typeid(T).name();
}

// The list is passed as a pointer just so that `Classes` can be deduced; it is never read, and the
// caller hands over null. The fold over the comma makes one check per class, in list order.
template <typename... Classes>
void ExpectTheAnswersOfDynamicCast(const State& state, const StateClassList<Classes...>*) {
    (ExpectTheAnswerOfDynamicCast<Classes>(state), ...);
}

// Every state object of a fighter, asked twice (the second answer comes from what the first
// worked out), gives what a dynamic_cast gives, derived classes included: the grab's attack is an
// attack and the dead knock-down a knock-down.
TEST(StateClass, ClassTestsAnswerAsDynamicCast) {
    const auto game = Testing::NewGame();
    const Player& p = *game->Player1;
    const State* states[] = {p.idleState.get(),      p.wakeUpState.get(),     p.knockDownState.get(),
                             p.blockStunState.get(), p.hitStunState.get(),    p.walkState.get(),
                             p.dashState.get(),      p.attackState.get(),     p.loseState.get(),
                             p.victoryState.get(),   p.blockStartState.get(), p.blockState.get(),
                             p.grabStartState.get(), p.grabState.get(),       p.grabReceiveState.get(),
                             p.grabWhiffState.get(), p.grabTechState.get(),   p.knockDownDeadState.get()};
    for (int round = 0; round < 2; ++round) {
        for (const State* state : states) {
            ExpectTheAnswersOfDynamicCast(*state, static_cast<const TestedStateClasses*>(nullptr));
        }
    }
    EXPECT_TRUE(Is<AttackState>(p.grabState.get()));
    EXPECT_TRUE(Is<KnockDownState>(p.knockDownDeadState.get()));
    EXPECT_FALSE(Is<AttackState>(nullptr));
    EXPECT_EQ(As<AttackState>(p.idleState.get()), nullptr);
}

}  // namespace
