/*
 * Covers the layer that turns raw keys and mouse buttons into numbered actions and axes for named
 * players. Events are injected into Input and take effect when a frame begins; a Player then
 * answers queries from that state through its bindings. The last test drives the same path through
 * a running host, while the event test checks what happens when handlers are added or removed
 * during a raise. Action numbers are arbitrary ids that only have to match between binding and
 * query.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Event.h"
#include "engine/input/ActionMap.h"
#include "engine/input/Input.h"
#include "tests/engine/EngineFixture.h"

namespace Velmor::Engine::Testing {
namespace {

constexpr int Fire = 3;
constexpr int Horizontal = 10;
constexpr int Vertical = 11;

// Plays one frame of input. The events are injected before BeginFrame so that they count for the
// frame it starts; calling it with no events moves on a frame while held keys stay held.
void Frame(Input& input, std::vector<KeyChanged> keys, std::vector<MouseButtonChanged> buttons = {}) {
    for (const KeyChanged& key : keys) {
        input.Inject(key);
    }
    for (const MouseButtonChanged& button : buttons) {
        input.Inject(button);
    }
    input.BeginFrame();
}

TEST(ActionMapTest, AnActionActsByAnyOfItsKeysAndButtons) {
    Input input;
    ActionMap map(input);
    ActionMap::Player& player = map.AddPlayer("One");
    player.BindButton(Fire, Key::J);
    player.BindButton(Fire, MouseButton::Right);

    Frame(input, {{Key::J, true}});
    EXPECT_TRUE(player.GetButtonDown(Fire));
    EXPECT_TRUE(player.GetButton(Fire));
    Frame(input, {});
    EXPECT_FALSE(player.GetButtonDown(Fire)) << "pressed only in the frame it went down";
    EXPECT_TRUE(player.GetButton(Fire));
    // The key goes up as the button goes down, and the action counts as pressed again because one
    // of its bindings went down in this frame.
    Frame(input, {{Key::J, false}}, {{MouseButton::Right, true, {}, 0.0}});
    EXPECT_TRUE(player.GetButtonDown(Fire));
    EXPECT_FALSE(player.GetButton(99)) << "an action nothing is bound to";
    EXPECT_EQ(player.GetAxis(99), 0.0f);
}

TEST(ActionMapTest, TwoAxesMakeAStickNoLongerThanOne) {
    struct Case {
        std::vector<Key> Held;
        float X;
        float Y;
    };
    // Both axes at 1 would give a stick of length 1.414; scaled back to length 1, each component
    // is the square root of 0.5.
    const float diagonal = std::sqrt(0.5f);
    // Opposite keys held together cancel to 0.
    const Case cases[] = {{{}, 0, 0},
                          {{Key::D}, 1, 0},
                          {{Key::A}, -1, 0},
                          {{Key::A, Key::D}, 0, 0},
                          {{Key::W, Key::D}, diagonal, diagonal},
                          {{Key::S, Key::A}, -diagonal, -diagonal}};
    for (const Case& c : cases) {
        Input input;
        ActionMap map(input);
        ActionMap::Player& player = map.AddPlayer("One");
        player.BindAxis(Horizontal, Key::D, Key::A);
        player.BindAxis(Vertical, Key::W, Key::S);
        std::vector<KeyChanged> keys;
        for (const Key key : c.Held) {
            keys.push_back({key, true});
        }
        Frame(input, keys);
        const Vector2f stick = player.GetAxis2D(Horizontal, Vertical);
        EXPECT_NEAR(stick.x, c.X, 1e-6f) << c.Held.size();
        EXPECT_NEAR(stick.y, c.Y, 1e-6f) << c.Held.size();
    }
}

TEST(ActionMapTest, PlayersAreFoundByName) {
    Input input;
    ActionMap map(input);
    EXPECT_FALSE(map.IsReady());
    ActionMap::Player& one = map.AddPlayer("One");
    // Adding a known name returns the existing player, so bindings made earlier are kept.
    // Addresses are compared to prove it is the same object.
    EXPECT_EQ(&map.AddPlayer("One"), &one);
    EXPECT_EQ(map.GetPlayer("One"), &one);
    EXPECT_EQ(map.GetPlayer("Two"), nullptr);
    map.RemovePlayer("One");
    EXPECT_EQ(map.GetPlayer("One"), nullptr);
    map.SetReady(true);
    EXPECT_TRUE(map.IsReady());
}

TEST(ActionMapTest, AHandlerRemovedWhileRaisedIsNotCalledAndOneAddedWaits) {
    Event<int> event;
    std::vector<int> calls;
    // Declared before the first handler, which captures it by reference, because the id is only
    // known once the second handler has been added.
    int second = 0;
    event.Add([&](int value) {
        calls.push_back(value);
        event.Remove(second);
        // Each raise adds one more handler, and the new one first runs on the next raise.
        event.Add([&](int later) { calls.push_back(100 + later); });
    });
    second = event.Add([&](int value) { calls.push_back(-value); });
    event.Invoke(1);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    event.Invoke(2);
    // The second raise calls the first handler with 2, then the handler added during the first
    // raise, giving 102. Removing the same id again does no harm.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 102}));
}

class ActionMapFrameTest : public EngineFixture {};

TEST_F(ActionMapFrameTest, TheHostRaisesTheUpdateOnceAFrameAfterTheInputState) {
    ActionMap::Player& player = host().Actions().AddPlayer("One");
    player.BindButton(Fire, Key::Space);
    std::vector<bool> seen;
    // The player is queried inside the callback, so the result depends on the input state being
    // updated before the event is raised.
    host().Actions().InputUpdate.Add([&] { seen.push_back(player.GetButtonDown(Fire)); });
    host().GetInput().Inject(KeyChanged{Key::Space, true});
    // The press is new in the first frame and merely held in the second, hence true and then
    // false, with one call for each.
    runner->Step(2);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace Velmor::Engine::Testing
