#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/ConcurrentEvent.h"
#include "app/RemoteState.h"
#include "backend/AppServices.h"
#include "records/RecordServices.h"

namespace Velmor {
class MyData;
}

namespace Velmor::App {

// The app controller. So far it holds the local player's current record and announces each
// replacement of it; start-up, the remote sync and the battle's end come with their own parts. It is
// the back end's current player (AppServices) and the records' current account (RecordServices).
class Game : public ICurrentPlayer, public ICurrentAccount {
public:
    using MyDataChangedAction = ConcurrentEvent::Handler;

    // Components that switch themselves off in low-quality mode read it.
    static constexpr bool IsLow = true;

    // None until the local back end has installed one. Read and replaced on the main thread only.
    std::shared_ptr<Velmor::MyData> MyData() const override { return myData; }
    // Stores the record, keeps its debug flag in the player pref "PlayerDebug", opens the debug panel
    // when it may be, and raises OnMyDataChanged, also for the record already held.
    void SetMyData(std::shared_ptr<Velmor::MyData> record) override;
    std::shared_ptr<const Velmor::MyData> Current() const override { return myData; }
    void SetGameId(std::int32_t battleId) override { gameId = battleId; }

    // Raised on the main thread whenever the record is replaced; handlers may come and go from any
    // thread.
    static inline ConcurrentEvent OnMyDataChanged;

    // Opens the in-game debug panel once, when the build or the player pref allows it (its options
    // come with the developer tools).
    void DebugPanelInit();

    bool debugPanelInitialized = false;
    // The battle being set up: the matchmaking waits for it to change from -1.
    std::int32_t gameId = -1;
    App::RemoteState RemoteState = App::RemoteState::None;

private:
    std::shared_ptr<Velmor::MyData> myData;
};

}  // namespace Velmor::App
