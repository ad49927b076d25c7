/*
 * Holds one process-wide set of screens that Set replaces and Current hands out, falling back to
 * do-nothing screens while none is installed.
 */
#include "localbackend/DebugScreens.h"

namespace Velmor {
namespace {

class NoScreens : public IDebugScreens {
public:
    void ForEachChatMessage(const std::function<void(ChatMessageData&)>&) override {}
    void ClearPendingRequest() override {}
    void RefreshChat() override {}
    void CheckLobbyMarkers() override {}
    void ShowPendingStoryMarker() override {}
    void SetUpStoryView() override {}
};

std::shared_ptr<IDebugScreens>& Installed() {
    static std::shared_ptr<IDebugScreens> screens;
    return screens;
}

}  // namespace

// Don't keep the reference across a Set, which may destroy the screens behind it.
IDebugScreens& DebugScreens::Current() {
    static NoScreens none;
    return Installed() ? *Installed() : none;
}

void DebugScreens::Set(std::shared_ptr<IDebugScreens> screens) {
    Installed() = std::move(screens);
}

}  // namespace Velmor
