#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "backend/SaveManager.h"
#include "records/ChatMessageData.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::ElementsAre;

// The screens the debug operations refresh: a chat message list, and a record of the calls.
class RecordingScreens : public IDebugScreens {
public:
    // Hands out the very objects the tests hold through their shared pointers, so a change made by
    // the visitor is visible in the test afterwards. The visit itself isn't recorded in calls. No
    // entry of messages may be null, as each is dereferenced.
    void ForEachChatMessage(const std::function<void(ChatMessageData&)>& visit) override {
        for (const auto& message : messages) {
            visit(*message);
        }
    }
    void ClearPendingRequest() override { calls.emplace_back("ClearPendingRequest"); }
    void RefreshChat() override { calls.emplace_back("RefreshChat"); }
    void CheckLobbyMarkers() override { calls.emplace_back("CheckLobbyMarkers"); }
    void ShowPendingStoryMarker() override { calls.emplace_back("ShowPendingStoryMarker"); }
    void SetUpStoryView() override { calls.emplace_back("SetUpStoryView"); }

    std::vector<std::shared_ptr<ChatMessageData>> messages;
    std::vector<std::string> calls;
};

// The guest gets this id in the fixture, so a message or donation carrying it counts as the
// player's own; 88 stands for somebody else.
constexpr std::int32_t MyRemoteId = 77;
constexpr std::int32_t TheirRemoteId = 88;

std::shared_ptr<UserData> RemoteUser(std::int32_t remoteId) {
    auto user = std::make_shared<UserData>();
    user->RemoteId = remoteId;
    return user;
}

// A card request of the user, with donations of the given donors (one card each).
std::shared_ptr<ChatMessageData> Request(std::int32_t author, std::int32_t requested,
                                         std::vector<std::int32_t> donors) {
    auto message = std::make_shared<ChatMessageData>(1, RemoteUser(author), DateTime(),
                                                     ChatMessageKind::Request, std::nullopt);
    message->RequestedCards = requested;
    // Creates an empty donation list, so a request without donors still has a list that the loop
    // below and DonatedPoints can dereference.
    message->ChatMessageDonationsData.emplace();
    for (const std::int32_t donor : donors) {
        auto donation = std::make_unique<ChatMessageDonationData>();
        donation->User = RemoteUser(donor);
        donation->Points = 1;
        message->ChatMessageDonationsData->push_back(std::move(donation));
    }
    return message;
}

// Keeps the order of the donations, so a test can tell which donor's entry changed. The message
// must have a donation list, which a text message built directly in a test doesn't get.
std::vector<std::int32_t> DonatedPoints(const ChatMessageData& message) {
    std::vector<std::int32_t> points;
    for (const auto& donation : *message.ChatMessageDonationsData) {
        points.push_back(donation->Points);
    }
    return points;
}

class DebugOperationsTest : public LocalBackendFixture {
protected:
    DebugOperationsTest() {
        // The screens member is initialised before the constructor body runs, so a valid object is
        // registered here. The fixture keeps its own pointer to read the calls later.
        DebugScreens::Set(screens);
        WakeUp();
        guest = CreateGuest();
        // A failed guest creation leaves -1 here instead of dereferencing null in the constructor.
        userId = guest ? guest->Id : -1;
        if (guest) {
            guest->RemoteId = MyRemoteId;
        }
    }

    std::string Id() const { return std::to_string(userId); }
    // A query without a value gives -999, which no expectation here uses, so a missing row shows
    // up as a failed comparison.
    std::int64_t Stored(const std::string& sql) const { return Value(sql).value_or(-999); }
    // Adds up the cards over the six ownership tables, whose names are built from the kind, such
    // as user_has_pilots.
    std::int64_t OwnedPoints() const {
        std::int64_t total = 0;
        for (const char* kind : {"pilot", "armor", "leg", "shield", "arm", "cannon"}) {
            // The sum over no rows is NULL in SQL; coalesce turns it into 0, so that a kind
            // without owned parts doesn't add -999 to the total.
            total += Stored("SELECT coalesce(sum(points), 0) FROM user_has_" + std::string(kind) +
                            "s WHERE user_id = " + Id());
        }
        return total;
    }
    // Counts rows, one for each owned part however many cards it has, whereas OwnedPoints sums the
    // cards.
    std::int64_t Owned() const {
        std::int64_t total = 0;
        for (const char* kind : {"pilot", "armor", "leg", "shield", "arm", "cannon"}) {
            total +=
                Count("SELECT count(*) FROM user_has_" + std::string(kind) + "s WHERE user_id = " + Id());
        }
        return total;
    }
    std::int64_t Catalog() const {
        std::int64_t total = 0;
        for (const char* kind : {"pilot", "armor", "leg", "shield", "arm", "cannon"}) {
            total += Count("SELECT count(*) FROM " + std::string(kind) + "s");
        }
        return total;
    }

    std::shared_ptr<RecordingScreens> screens = std::make_shared<RecordingScreens>();
    std::shared_ptr<MyData> guest;
    std::int32_t userId = -1;
};

TEST_F(DebugOperationsTest, TheDatabaseOperationsChangeThePlayerAndReload) {
    // One step of the sequence. An empty before means the step needs no preparation; check runs
    // after the operation has finished.
    struct Case {
        const char* name;
        std::function<Engine::Task(StubDataService&)> operation;
        std::function<void()> before;
        std::function<void()> check;
    };
    // The order of the cases is part of the test. The lambdas read player->record only when they
    // run, so a price is taken from the gold left by the step before: 100 - 60 gives 40, then 40 -
    // 1000 is refused and 40 stays.
    const std::vector<Case> cases{
        {"SetGold charges a price",
         [&](StubDataService& s) { return s.SetGold(player->record->Gold - 60); },
         {},
         [&] {
             EXPECT_EQ(Stored("SELECT gold FROM users WHERE id = " + Id()), 40);
             EXPECT_EQ(player->record->Gold, 40);
         }},
        {"SetGold refuses a price not covered",
         [&](StubDataService& s) { return s.SetGold(player->record->Gold - 1000); },
         {},
         [&] { EXPECT_EQ(Stored("SELECT gold FROM users WHERE id = " + Id()), 40); }},
        {"SetScore ends the tutorial",
         [&](StubDataService& s) {
             // The callback must not be called, so reaching it fails the test.
             return s.SetScore(1500, [](Response<MyData>) { ADD_FAILURE() << "SetScore called back"; });
         },
         {},
         [&] {
             EXPECT_EQ(player->record->Score, 1500);
             EXPECT_EQ(player->record->Rank, 4);
             EXPECT_FALSE(player->record->IsInTutorial);
             const SaveGame& save = SaveManager::Current();
             EXPECT_EQ(save.CurrentBattleState, BattleState::End);
             EXPECT_EQ(save.CurrentMenuState1, MenuState1::End);
             EXPECT_EQ(save.CurrentMenuState2, MenuState2::End);
         }},
        {"SetXP below the goal", [&](StubDataService& s) { return s.SetXP(19); },
         [&] { Sql("UPDATE mechs SET level = 1, points = 0"); },
         [&] {
             // The step before this check sets the mechs to level 1 with no points, so 19 is known
             // to be one short of the goal.
             EXPECT_EQ(player->record->MechData->AccPoints, 19);
             EXPECT_EQ(player->record->MechData->Level, 1);
         }},
        {"SetXP at the goal",
         [&](StubDataService& s) { return s.SetXP(20); },
         {},
         [&] {
             // Starting from 19 points, SetXP(20) gives 20 and not 39: the value replaces the
             // points. The next case passes 1000 and still rises by a single level, from 2 to 3.
             EXPECT_EQ(player->record->MechData->AccPoints, 20);
             EXPECT_EQ(player->record->MechData->Level, 2);
         }},
        {"SetXP far beyond the goal",
         [&](StubDataService& s) { return s.SetXP(1000); },
         {},
         [&] { EXPECT_EQ(player->record->MechData->Level, 3); }},
        {"UnlockAllItems grants every part",
         [&](StubDataService& s) { return s.UnlockAllItems(); },
         {},
         [&] {
             // With N parts in the catalog, the first unlock gives N + 6 cards, the second adds N
             // for 2N + 6, and ten more for each part make 12N + 6.
             EXPECT_EQ(Owned(), Catalog());
             // The six starting parts had one card; each now has two, every new one one.
             EXPECT_EQ(OwnedPoints(), Catalog() + 6);
             EXPECT_EQ(player->record->PilotsData->size(), player->record->AllPilotsData->size());
         }},
        {"UnlockAllItems again adds a card to every part",
         [&](StubDataService& s) { return s.UnlockAllItems(); },
         {},
         [&] { EXPECT_EQ(OwnedPoints(), 2 * Catalog() + 6); }},
        {"IncreaseItems adds ten cards to each owned part",
         [&](StubDataService& s) { return s.IncreaseItems(); },
         {},
         [&] { EXPECT_EQ(OwnedPoints(), 12 * Catalog() + 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            c.before();
        }
        // Stops at the first failed operation, since the later cases build on its result.
        ASSERT_TRUE(Run(c.operation(*service)));
        c.check();
    }
    // None of them touches the screens.
    EXPECT_TRUE(screens->calls.empty());
}

TEST_F(DebugOperationsTest, UnlockStoryBitsUnlocksEveryEntrySavesAndShowsThem) {
    const std::size_t saves = gameServices->saves.size();
    ASSERT_TRUE(Run(service->UnlockStoryBits()));
    EXPECT_EQ(SaveManager::Current().UnlockedStoryBits, 30);
    EXPECT_EQ(gameServices->saves.size(), saves + 1);
    bool withError = false;
    // Reads the file back, so the value is checked on disk as well as in memory.
    EXPECT_EQ(SaveGame::FromFile(SaveManager::SaveGamePath(), withError)->UnlockedStoryBits, 30);
    EXPECT_THAT(screens->calls, ElementsAre("ShowPendingStoryMarker", "SetUpStoryView"));
}

TEST_F(DebugOperationsTest, ReduceRequestTimeEndsThePlayersOwnRequestsOnly) {
    auto mine = Request(MyRemoteId, 5, {TheirRemoteId});
    auto theirs = Request(TheirRemoteId, 5, {});
    // Has the player as author but is no request, so it shows that the author alone isn't enough
    // to be changed.
    auto text = std::make_shared<ChatMessageData>(2, RemoteUser(MyRemoteId), DateTime(),
                                                  ChatMessageKind::Text, std::string("hello"));
    screens->messages = {mine, theirs, text};
    ASSERT_TRUE(Run(service->ReduceRequestTime()));
    EXPECT_FLOAT_EQ(mine->RequestDuration, 0.003f);
    EXPECT_FLOAT_EQ(theirs->RequestDuration, 8);
    EXPECT_FLOAT_EQ(text->RequestDuration, 8);
    EXPECT_THAT(screens->calls, ElementsAre("ClearPendingRequest", "RefreshChat", "CheckLobbyMarkers"));
}

TEST_F(DebugOperationsTest, ResetDonationsLetsThePlayerDonateAgainToOpenRequests) {
    SaveManager::Current().DonationsDoneToday = 9;
    // Open and filled requests of another player, and the player's own request.
    auto open = Request(TheirRemoteId, 5, {MyRemoteId, 99, MyRemoteId});
    // Two of two cards are donated, so the request is filled and the player's donation stays.
    auto filled = Request(TheirRemoteId, 2, {MyRemoteId, 99});
    auto own = Request(MyRemoteId, 5, {MyRemoteId});
    screens->messages = {open, filled, own};
    const std::size_t saves = gameServices->saves.size();
    ASSERT_TRUE(Run(service->ResetDonations()));
    EXPECT_EQ(SaveManager::Current().DonationsDoneToday, 0);
    EXPECT_EQ(gameServices->saves.size(), saves + 1);
    EXPECT_THAT(DonatedPoints(*open), ElementsAre(0, 1, 0));
    EXPECT_THAT(DonatedPoints(*filled), ElementsAre(1, 1));
    EXPECT_THAT(DonatedPoints(*own), ElementsAre(1));
    EXPECT_THAT(screens->calls, ElementsAre("RefreshChat", "CheckLobbyMarkers"));
}

}  // namespace
}  // namespace Velmor::Testing
