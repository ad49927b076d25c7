#include "platform/TouchPlugin.h"

#include <algorithm>
#include <sstream>

namespace Velmor::Platform {

void QueuedTouchPlugin::ReceiveInput() {
    CollectDue();
    std::vector<TouchEvent> events;
    events.swap(queued);
    // Events of several fingers or sources may have been queued out of step: the game places
    // each on the tick it happened in, so they go out oldest first.
    std::stable_sort(events.begin(), events.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.Time < b.Time; });
    const std::int64_t now = GetTimeBase();
    for (const TouchEvent& event : events) {
        largestDiff = std::max(largestDiff, now - event.Time);
        if (receiver != nullptr) {
            receiver->FillInput(event.Type, event.X, event.Y, event.Time);
        }
    }
    if (!events.empty()) {
        const TouchEvent& newest = events.back();
        lastTouch = newest.Time;
        std::ostringstream position;
        position << newest.X << ',' << newest.Y;
        lastXAndY = position.str();
    }
}

}  // namespace Velmor::Platform
