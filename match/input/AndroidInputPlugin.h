#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/TouchPlugin.h"

namespace Velmor::Engine {
class Input;
class Time;
}  // namespace Velmor::Engine

namespace Velmor {

// The bridge to the native touch plug-in, which sees every touch of the game's view and queues it
// with its own time stamp. The bridge only reads the queue, on the main thread.
class AndroidInputPlugin {
public:
    static constexpr std::int32_t DOWN = Platform::TouchEvent::Down;
    static constexpr std::int32_t UP = Platform::TouchEvent::Up;
    static constexpr std::int32_t MOVE = Platform::TouchEvent::Move;

    // One touch event as the plug-in reports it: screen pixels from the top left, milliseconds on
    // the plug-in's time base.
    using JavaInput = Platform::TouchEvent;

    // Takes the plug-in and registers its receiver with it.
    explicit AndroidInputPlugin(std::unique_ptr<Platform::ITouchPlugin> plugin);
    AndroidInputPlugin(const AndroidInputPlugin&) = delete;
    AndroidInputPlugin& operator=(const AndroidInputPlugin&) = delete;

    // The shared bridge over the plug-in the platform installed; none before. Where none is, each
    // battle's input screen makes its own over the game window's input (ForEngine), so that bridge
    // never outlives the engine it listens to.
    static AndroidInputPlugin* Instance();
    // Gives the shared bridge this plug-in from now on (a scripted one for headless battles); a
    // bridge already made stays, so whoever holds it reads the new plug-in.
    static void Install(std::unique_ptr<Platform::ITouchPlugin> plugin);
    static void ResetInstance();
    // A bridge over the desktop's plug-in, which follows this engine's input.
    static std::unique_ptr<AndroidInputPlugin> ForEngine(Engine::Input& input, const Engine::Time& time);

    // Appends every event queued since the last call, in order.
    void ReceiveInput(std::vector<JavaInput>& list);
    std::int64_t GetTimeBase() const { return plugin->GetTimeBase(); }
    std::int64_t GetLastTouchTime() const { return plugin->GetLastTouch(); }
    std::string GetLastXAndY() const { return plugin->GetLastXAndY(); }
    std::int64_t GetLargestDiff() const { return plugin->GetLargestDiff(); }
    void ResetLargestDiff() { plugin->ResetLargestDiff(); }

private:
    // Collects the events the plug-in reports during one ReceiveInput.
    class Receiver : public Platform::ITouchReceiver {
    public:
        void FillInput(std::int32_t type, float x, float y, std::int64_t time) override {
            inputs.push_back({type, x, y, time});
        }
        std::vector<JavaInput> inputs;
    };

    Receiver receiver;
    std::unique_ptr<Platform::ITouchPlugin> plugin;
};

}  // namespace Velmor
