#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velmor::Platform {

// One touch event of the game view as the native touch plug-in reports it.
struct TouchEvent {
    static constexpr std::int32_t Down = 0;
    static constexpr std::int32_t Up = 1;
    static constexpr std::int32_t Move = 2;

    std::int32_t Type = Down;
    // Screen pixels from the top left.
    float X = 0.0f;
    float Y = 0.0f;
    // Milliseconds on the plug-in's time base.
    std::int64_t Time = 0;

    bool operator==(const TouchEvent&) const = default;
};

// Where the plug-in reports the events it queued.
class ITouchReceiver {
public:
    virtual ~ITouchReceiver() = default;
    virtual void FillInput(std::int32_t type, float x, float y, std::int64_t time) = 0;
};

// The native touch plug-in: it sees every touch of the game's view, queues each with its own time
// stamp (possibly on another thread), and hands the queue over only when asked, on the main thread.
class ITouchPlugin {
public:
    virtual ~ITouchPlugin() = default;

    virtual void RegisterReceiver(ITouchReceiver* receiver) = 0;
    // Reports every event queued since the last call, in time order, through the receiver's
    // FillInput, before it returns.
    virtual void ReceiveInput() = 0;
    // Now, in milliseconds on the events' time base.
    virtual std::int64_t GetTimeBase() const = 0;
    // The time stamp of the newest event reported, -1 before any.
    virtual std::int64_t GetLastTouch() const = 0;
    // Its position as "x,y", empty before any.
    virtual std::string GetLastXAndY() const = 0;
    // The longest an event has waited in the queue (milliseconds) since the last reset.
    virtual std::int64_t GetLargestDiff() const = 0;
    virtual void ResetLargestDiff() = 0;
};

// The queue and the book-keeping every stand-in shares; a stand-in queues events and says what
// time it is.
class QueuedTouchPlugin : public ITouchPlugin {
public:
    void RegisterReceiver(ITouchReceiver* value) override { receiver = value; }
    void ReceiveInput() override;
    std::int64_t GetLastTouch() const override { return lastTouch; }
    std::string GetLastXAndY() const override { return lastXAndY; }
    std::int64_t GetLargestDiff() const override { return largestDiff; }
    void ResetLargestDiff() override { largestDiff = 0; }

    std::size_t QueuedCount() const { return queued.size(); }

protected:
    void Queue(TouchEvent event) { queued.push_back(event); }
    // Called at the start of ReceiveInput: the moment to queue what is due by now.
    virtual void CollectDue() {}

private:
    std::vector<TouchEvent> queued;
    ITouchReceiver* receiver = nullptr;
    std::int64_t lastTouch = -1;
    std::string lastXAndY;
    std::int64_t largestDiff = 0;
};

}  // namespace Velmor::Platform
