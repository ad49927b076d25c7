#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "engine/HeadlessRunner.h"
#include "records/MyData.h"

namespace {

using namespace Velmor;

// A played account: a dozen parts of every kind, four slot chests, three shop offers.
std::shared_ptr<MyData> PlayedAccount() {
    auto account = std::make_shared<MyData>();
    account->Token = std::string(40, 't');
    const auto fill = [](auto& list) {
        using Part = typename std::decay_t<decltype(*list)>::value_type::element_type;
        list.emplace();
        for (int i = 0; i < 12; ++i) {
            list->push_back(std::make_unique<Part>());
        }
    };
    fill(account->PilotsData);
    fill(account->ArmorsData);
    fill(account->LegsData);
    fill(account->ShieldsData);
    fill(account->ArmsData);
    fill(account->CannonsData);
    account->SlotChestsData.emplace();
    for (int i = 0; i < 4; ++i) {
        account->SlotChestsData->push_back(std::make_unique<ChestData>());
    }
    for (int i = 0; i < 3; ++i) {
        auto offer = std::make_unique<ShopMechItemData>();
        offer->ItemData = std::make_shared<PilotData>();
        account->ShopMechItemsData->push_back(std::move(offer));
    }
    return account;
}

// The save game of a played account in a scratch data folder.
class SavedGame {
public:
    SavedGame()
        : folder(std::filesystem::temp_directory_path() /
                 ("velmor-bench-save-" + std::to_string(::getpid()))),
          runner(std::make_unique<Engine::HeadlessRunner>(Engine::HostOptions{{}, folder, nullptr})) {
        SaveManager::ResetForTests();
        SaveManager::Current().MyData = PlayedAccount();
        SaveManager::Save(false);
    }
    ~SavedGame() {
        SaveManager::ResetForTests();
        runner.reset();
        std::filesystem::remove_all(folder);
    }

private:
    std::filesystem::path folder;
    std::unique_ptr<Engine::HeadlessRunner> runner;
};

// Serialize into the buffer, write the file and the backup (each flushed to the disk and renamed).
void SaveGameWholeSave(benchmark::State& state) {
    SavedGame saved;
    for (auto _ : state) {
        SaveManager::Save(false);
    }
}
BENCHMARK(SaveGameWholeSave)->Unit(benchmark::kMicrosecond);

// Read the save file and rebuild the game from it, as the first use of the save game does.
void SaveGameLoad(benchmark::State& state) {
    SavedGame saved;
    const auto path = SaveManager::SaveGamePath();
    for (auto _ : state) {
        bool error = false;
        auto game = SaveGame::FromFile(path, error);
        benchmark::DoNotOptimize(game);
    }
}
BENCHMARK(SaveGameLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
