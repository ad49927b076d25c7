#pragma once

#include <functional>
#include <memory>

namespace Velmor {

class ChatMessageData;

// What the local back end's debug operations refresh on the screens above it: the lobby's story
// entries and markers, and the clan chat's messages and panel. The lobby and the chat install their
// own when they exist; until then there are no messages and nothing to refresh.
class IDebugScreens {
public:
    virtual ~IDebugScreens() = default;
    // Visits the clan chat messages the facade keeps, in list order.
    virtual void ForEachChatMessage(const std::function<void(ChatMessageData&)>& visit) = 0;
    // The chat panel lets go of the player's pending card request.
    virtual void ClearPendingRequest() = 0;
    // The chat panel rebuilds its rows from the messages.
    virtual void RefreshChat() = 0;
    // The lobby view checks its markers (card requests and donations among them).
    virtual void CheckLobbyMarkers() = 0;
    // The main page shows that a story entry waits.
    virtual void ShowPendingStoryMarker() = 0;
    // The story view builds its entries again.
    virtual void SetUpStoryView() = 0;
};

class DebugScreens {
public:
    static IDebugScreens& Current();
    // nullptr puts the default back.
    static void Set(std::shared_ptr<IDebugScreens> screens);
};

}  // namespace Velmor
