/*
 * Sorts the prepared events once, then moves a cursor through them: CollectDue queues those
 * stamped up to the present, and ReceiveInput calls it before handing out the queue.
 */
#include "platform/ScriptedTouchPlugin.h"

#include <algorithm>
#include <utility>

namespace Velmor::Platform {

ScriptedTouchPlugin::ScriptedTouchPlugin(std::vector<TouchEvent> events, std::function<std::int64_t()> clock)
    : stream(std::move(events)), now(std::move(clock)) {
    // Stable, so events with equal stamps keep their given order.
    std::stable_sort(stream.begin(), stream.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.Time < b.Time; });
}

void ScriptedTouchPlugin::CollectDue() {
    const std::int64_t time = now();
    while (next < stream.size() && stream[next].Time <= time) {
        Queue(stream[next++]);
    }
}

}  // namespace Velmor::Platform
