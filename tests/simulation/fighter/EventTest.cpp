/*
 * Pins down what Event does when its listeners change the list during a raise, and that copies are
 * independent. Listeners append their names to the log passed to Raise, so the log shows who ran
 * and in which order. The table raises each event twice: the first log shows the effect during the
 * change, the second the list that remains.
 */
#include "simulation/fighter/Event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Velmor;

namespace {

using Log = std::vector<std::string>;
using TestEvent = Event<Log&>;

// A listener that logs its name after it has done `action`: it still runs from its own captures
// when the action removed it.
std::int32_t AddNamed(TestEvent& event, std::string name, std::function<void()> action = {}) {
    return event.Add([name = std::move(name), action = std::move(action)](Log& log) {
        // The default action is an empty std::function, and calling that would throw.
        if (action) {
            action();
        }
        log.push_back(name);
    });
}

// Listeners that change the listener list while the event is raised: each raise calls those there
// when it began, minus those removed meanwhile.
TEST(Event, ListenersMayChangeTheListWhileItIsRaised) {
    using Handles = std::vector<std::int32_t>;
    // `subscribe` fills a new event, and `first` and `second` are the logs expected from two
    // raises in a row.
    struct Case {
        const char* name;
        std::function<void(TestEvent&, Handles&)> subscribe;
        Log first;
        Log second;
    };
    const std::vector<Case> cases = {
        {"a listener removes itself",
         [](TestEvent& e, Handles& h) {
             // The handle is known only after Add returns, so the action holds `h` by reference
             // and reads h[0] when it runs.
             h.push_back(AddNamed(e, "a", [&e, &h] { e.Remove(h[0]); }));
             AddNamed(e, "b");
         },
         {"a", "b"},
         {"b"}},
        {"a listener removes a later one",
         [](TestEvent& e, Handles& h) {
             // The handle of "a" is not kept, so h[0] is that of "b". It is removed before its
             // turn and is missing from the first raise already.
             AddNamed(e, "a", [&e, &h] { e.Remove(h[0]); });
             h.push_back(AddNamed(e, "b"));
             AddNamed(e, "c");
         },
         {"a", "c"},
         {"a", "c"}},
        {"a listener removes an earlier one",
         [](TestEvent& e, Handles& h) {
             // "a" has run by the time "b" removes it, so the first log still has it.
             h.push_back(AddNamed(e, "a"));
             AddNamed(e, "b", [&e, &h] { e.Remove(h[0]); });
         },
         {"a", "b"},
         {"b"}},
        {"a listener adds others, which run from the next raise",
         [](TestEvent& e, Handles& h) {
             AddNamed(e, "a", [&e, &h] {
                 // Enough additions to move the list's storage, once.
                 for (int i = 0; h.empty() && i < 20; ++i) {
                     AddNamed(e, "n" + std::to_string(i));
                 }
                 // The value is just a marker: once `h` is not empty the loop above adds nothing
                 // more. The second raise therefore logs "a" and the 20 added names, 21 in total.
                 h.push_back(0);
             });
         },
         {"a"},
         {"a",   "n0",  "n1",  "n2",  "n3",  "n4",  "n5",  "n6",  "n7",  "n8", "n9",
          "n10", "n11", "n12", "n13", "n14", "n15", "n16", "n17", "n18", "n19"}},
        {"a listener removes everyone",
         [](TestEvent& e, Handles& h) {
             h.push_back(AddNamed(e, "a"));
             // "b" removes itself along with the others and still logs. "c" has not had its turn
             // and does not run.
             h.push_back(AddNamed(e, "b", [&e, &h] {
                 for (std::int32_t handle : h) {
                     e.Remove(handle);
                 }
             }));
             h.push_back(AddNamed(e, "c"));
         },
         {"a", "b"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEvent event;
        // Event and handles are both captured by reference in the listeners, so they have to
        // outlive the two raises.
        Handles handles;
        c.subscribe(event, handles);
        Log log;
        event.Raise(log);
        EXPECT_EQ(log, c.first);
        log.clear();
        event.Raise(log);
        EXPECT_EQ(log, c.second);
        // Every listener still subscribed logs on the second raise, so an empty second log means
        // an empty event.
        EXPECT_EQ(event.HasListeners(), !c.second.empty());
    }
}

TEST(Event, ACopyKeepsItsOwnListeners) {
    TestEvent original;
    const std::int32_t a = AddNamed(original, "a");
    TestEvent copy = original;
    // A handle taken before the copy was made removes the listener from the original alone.
    original.Remove(a);
    AddNamed(original, "b");
    Log log;
    copy.Raise(log);
    EXPECT_EQ(log, Log{"a"});
    log.clear();
    original.Raise(log);
    EXPECT_EQ(log, Log{"b"});
}

}  // namespace
