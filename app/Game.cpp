#include "app/Game.h"

#include <atomic>
#include <utility>
#include <vector>

#include "core/runtime/Util.h"
#include "engine/Host.h"
#include "engine/PlayerPrefs.h"
#include "records/MyData.h"

namespace Velmor::App {
namespace {

using Handlers = std::vector<std::pair<int, Game::MyDataChangedAction>>;

// The handler list is never changed in place: adding or removing makes a new list and swaps it in by
// compare-and-swap, retried when another thread swapped first. A raise walks the list it loaded.
std::atomic<std::shared_ptr<const Handlers>>& MyDataChanged() {
    static std::atomic<std::shared_ptr<const Handlers>> handlers{std::make_shared<const Handlers>()};
    return handlers;
}

template <typename Change>
void Replace(const Change& change) {
    auto& handlers = MyDataChanged();
    std::shared_ptr<const Handlers> current = handlers.load();
    std::shared_ptr<const Handlers> next;
    do {
        auto changed = std::make_shared<Handlers>(*current);
        change(*changed);
        next = std::move(changed);
    } while (!handlers.compare_exchange_weak(current, next));
}

std::atomic<int>& NextHandlerId() {
    static std::atomic<int> id{1};
    return id;
}

}  // namespace

void Game::SetMyData(std::shared_ptr<Velmor::MyData> record) {
    myData = std::move(record);
    if (Engine::Host* host = Engine::Host::Current()) {
        host->Prefs().SetInt("PlayerDebug", myData && myData->Debug ? 1 : 0);
    }
    // A debug flag the back end grants opens the panel at once.
    DebugPanelInit();
    RaiseMyDataChanged();
}

int Game::AddMyDataChanged(MyDataChangedAction handler) {
    const int id = NextHandlerId()++;
    Replace([&](Handlers& list) { list.emplace_back(id, handler); });
    return id;
}

void Game::RemoveMyDataChanged(int id) {
    Replace(
        [&](Handlers& list) { std::erase_if(list, [id](const auto& entry) { return entry.first == id; }); });
}

void Game::RaiseMyDataChanged() {
    const std::shared_ptr<const Handlers> handlers = MyDataChanged().load();
    for (const auto& [id, handler] : *handlers) {
        handler();
    }
}

void Game::DebugPanelInit() {
    if (debugPanelInitialized || !Util::DebugPanelEnabled()) {
        return;
    }
    debugPanelInitialized = true;
}

void Game::ResetForTests() {
    MyDataChanged().store(std::make_shared<const Handlers>());
}

}  // namespace Velmor::App
