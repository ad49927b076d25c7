#include "app/Game.h"

#include "engine/Host.h"
#include "engine/PlayerPrefs.h"
#include "records/MyData.h"
#include "runtime/Util.h"

namespace Velmor::App {

void Game::SetMyData(std::shared_ptr<Velmor::MyData> record) {
    myData = std::move(record);
    if (Engine::Host* host = Engine::Host::Current()) {
        host->Prefs().SetInt("PlayerDebug", myData && myData->Debug ? 1 : 0);
    }
    // A debug flag the back end grants opens the panel at once.
    DebugPanelInit();
    OnMyDataChanged.Invoke();
}

void Game::DebugPanelInit() {
    if (debugPanelInitialized || !Util::DebugPanelEnabled()) {
        return;
    }
    debugPanelInitialized = true;
}

}  // namespace Velmor::App
