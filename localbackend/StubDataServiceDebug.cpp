// Debug and maintenance operations for developers and testers: the player's gold, score and mech
// experience set directly, every part granted or given more cards, every story entry unlocked, and
// the clan chat's request and donation limits reset.
#include "backend/AppServices.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "engine/Logger.h"
#include "localbackend/DebugScreens.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StubDataService.h"
#include "records/ChatMessageData.h"

namespace Velmor {
namespace {

// Every story entry.
constexpr std::int32_t AllStoryBits = 30;
// Hours a card request stays open after ReduceRequestTime: 10.8 seconds.
constexpr float ShortRequestDuration = 0.003f;
constexpr std::int32_t IncreasedItemPoints = 10;

bool SamePlayer(const std::shared_ptr<UserData>& user, std::int32_t remoteId) {
    return user && user->RemoteId == remoteId;
}

}  // namespace

Engine::Task StubDataService::SetGold(std::int32_t gold) {
    RunForPlayer("SetGold", [&](SqlCommand& command, const MyData& player) {
        // A price charged by setting the gold less the price is refused when it is not covered.
        if (gold < 0) {
            throw Refusal(NotEnoughGold, "gold cannot become " + std::to_string(gold));
        }
        command.Execute("UPDATE users SET gold = @gold WHERE id = @userId",
                        {{"@gold", gold}, {"@userId", player.Id}});
    });
    co_return;
}

Engine::Task StubDataService::SetScore(std::int32_t score, ResponseCallback<MyData>) {
    RunForPlayer("SetScore", [&](SqlCommand& command, const MyData& player) {
        if (score < 0) {
            throw Refusal(BadRequest, "a score below 0");
        }
        command.Execute("UPDATE users SET score = @score, is_in_tutorial = 0 WHERE id = @userId",
                        {{"@score", score}, {"@userId", player.Id}});
        // The saved tutorial ends too; the reload writes it at its own pace.
        AfterCommit([] {
            SaveGame& save = SaveManager::Current();
            save.CurrentBattleState = BattleState::End;
            save.CurrentMenuState1 = MenuState1::End;
            save.CurrentMenuState2 = MenuState2::End;
        });
    });
    co_return;
}

Engine::Task StubDataService::SetXP(std::int32_t xp) {
    RunForPlayer("SetXP", [&](SqlCommand& command, const MyData& player) {
        if (xp < 0) {
            throw Refusal(BadRequest, "mech experience below 0");
        }
        SetMechPoints(command, LoadMech(command, player.Id), xp);
    });
    co_return;
}

Engine::Task StubDataService::UnlockAllItems() {
    RunForPlayer("UnlockAllItems", [&](SqlCommand& command, const MyData& player) {
        ForEachPartKind([&](auto kind) {
            using Kind = decltype(kind);
            for (const SqlRow row : command.Query("SELECT id FROM " + std::string(Kind::Name) + "s")) {
                AddItemToUser(command, Kind::Kind, player.Id, row.Int("id"), 1);
            }
        });
    });
    co_return;
}

Engine::Task StubDataService::IncreaseItems() {
    Engine::Logger::Log("IncreaseItems");
    co_await Engine::NextFrame();
    RunForPlayer("IncreaseItems", [&](SqlCommand& command, const MyData& player) {
        // Not worth a line of the statement log each.
        command.SetLogStatements(false);
        ForEachPartKind([&](auto kind) {
            using Kind = decltype(kind);
            command.Execute("UPDATE user_has_" + std::string(Kind::Name) +
                                "s SET points = points + @points WHERE user_id = @userId",
                            {{"@points", IncreasedItemPoints}, {"@userId", player.Id}});
        });
        command.SetLogStatements(DebugRequests);
    });
}

Engine::Task StubDataService::UnlockStoryBits() {
    SaveManager::Current().UnlockedStoryBits = AllStoryBits;
    SaveManager::Save(true);
    IDebugScreens& screens = DebugScreens::Current();
    screens.ShowPendingStoryMarker();
    screens.SetUpStoryView();
    co_return;
}

Engine::Task StubDataService::ReduceRequestTime() {
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    if (!player) {
        Engine::Logger::Warning("ReduceRequestTime: no player record");
        co_return;
    }
    IDebugScreens& screens = DebugScreens::Current();
    bool shortened = false;
    screens.ForEachChatMessage([&](ChatMessageData& message) {
        if (message.Kind == ChatMessageKind::Request && SamePlayer(message.User, player->RemoteId)) {
            message.RequestDuration = ShortRequestDuration;
            shortened = true;
        }
    });
    if (shortened) {
        screens.ClearPendingRequest();
    }
    screens.RefreshChat();
    screens.CheckLobbyMarkers();
}

Engine::Task StubDataService::ResetDonations() {
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    if (!player) {
        Engine::Logger::Warning("ResetDonations: no player record");
        co_return;
    }
    SaveManager::Current().DonationsDoneToday = 0;
    SaveManager::Save(true);
    IDebugScreens& screens = DebugScreens::Current();
    // The player may donate again to the requests still open; filled ones keep their donations.
    screens.ForEachChatMessage([&](ChatMessageData& message) {
        if (message.Kind != ChatMessageKind::Request || !message.User ||
            SamePlayer(message.User, player->RemoteId) || message.ReceivedCards() >= message.RequestedCards ||
            !message.ChatMessageDonationsData) {
            return;
        }
        for (const auto& donation : *message.ChatMessageDonationsData) {
            if (donation && SamePlayer(donation->User, player->RemoteId)) {
                donation->Points = 0;
            }
        }
    });
    screens.RefreshChat();
    screens.CheckLobbyMarkers();
}

}  // namespace Velmor
