#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/TouchPlugin.h"

namespace Velmor::Platform {

// A touch plug-in that plays a prepared stream of events: each is queued once the time base has
// reached its time stamp, as if a finger had made it then. Headless battles and tests drive the
// game's touch input with it.
class ScriptedTouchPlugin : public QueuedTouchPlugin {
public:
    // `now` is the time base in milliseconds; the stream may come in any order.
    ScriptedTouchPlugin(std::vector<TouchEvent> stream, std::function<std::int64_t()> now);

    std::int64_t GetTimeBase() const override { return now(); }
    // Events of the stream not yet due.
    std::size_t Remaining() const { return stream.size() - next; }

private:
    void CollectDue() override;

    std::vector<TouchEvent> stream;
    std::size_t next = 0;
    std::function<std::int64_t()> now;
};

}  // namespace Velmor::Platform
