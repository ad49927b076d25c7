/*
 * Keeps one shared bridge to the touch plug-in and hands its collected events to whoever polls.
 * The plug-in reports into the bridge's receiver, which ReceiveInput empties into the caller's
 * list.
 */
#include "match/input/AndroidInputPlugin.h"

#include <stdexcept>

#include "platform/EngineTouchPlugin.h"

namespace Velmor {

namespace {

std::unique_ptr<AndroidInputPlugin>& Shared() {
    static std::unique_ptr<AndroidInputPlugin> shared;
    return shared;
}

}  // namespace

AndroidInputPlugin::AndroidInputPlugin(std::unique_ptr<Platform::ITouchPlugin> touchPlugin)
    : plugin(std::move(touchPlugin)) {
    if (!plugin) {
        throw std::invalid_argument("AndroidInputPlugin needs a touch plug-in");
    }
    // The plug-in keeps this address, so the bridge must not move while registered.
    plugin->RegisterReceiver(&receiver);
}

AndroidInputPlugin* AndroidInputPlugin::Instance() {
    return Shared().get();
}

std::unique_ptr<AndroidInputPlugin> AndroidInputPlugin::ForEngine(Engine::Input& input,
                                                                  const Engine::Time& time) {
    return std::make_unique<AndroidInputPlugin>(std::make_unique<Platform::EngineTouchPlugin>(input, time));
}

void AndroidInputPlugin::Install(std::unique_ptr<Platform::ITouchPlugin> touchPlugin) {
    if (!Shared()) {
        Shared() = std::make_unique<AndroidInputPlugin>(std::move(touchPlugin));
        return;
    }
    if (!touchPlugin) {
        throw std::invalid_argument("AndroidInputPlugin needs a touch plug-in");
    }
    // Swapping the plug-in inside the existing bridge keeps pointers obtained from Instance valid.
    // The old one is detached first and its undelivered events are dropped.
    Shared()->plugin->RegisterReceiver(nullptr);
    Shared()->receiver.inputs.clear();
    Shared()->plugin = std::move(touchPlugin);
    Shared()->plugin->RegisterReceiver(&Shared()->receiver);
}

// Pointers obtained from Instance dangle after this.
void AndroidInputPlugin::ResetInstance() {
    Shared().reset();
}

// Appends to the list without clearing it; emptying the receiver hands each event out once.
void AndroidInputPlugin::ReceiveInput(std::vector<JavaInput>& list) {
    plugin->ReceiveInput();
    list.insert(list.end(), receiver.inputs.begin(), receiver.inputs.end());
    receiver.inputs.clear();
}

}  // namespace Velmor
