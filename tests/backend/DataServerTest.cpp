/*
 * Tests the facade that stands between the app and its two back ends, local and remote, both
 * played here by scripted services. A test sets how many frames a service waits, whether it
 * answers or fails and what it answers with, starts the facade's task on a caller object and steps
 * the engine frame by frame. It then compares the recorded calls, replies, analytics events and
 * chat connections, often down to the frame. The order of set-up matters: a service must be
 * scripted before the task that uses it starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "backend/GoldPack.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "records/ClanData.h"
#include "tests/backend/FacadeFixture.h"

namespace Velmor::Testing {
namespace {

using Side = std::string;

// Makes a record with nothing but its id set, which is enough where a recorded call shows only the
// id.
template <typename T>
std::shared_ptr<T> WithId(std::int32_t id) {
    auto record = std::make_shared<T>();
    record->Id = id;
    return record;
}

// Which back end serves each facade operation, and with which arguments.
TEST_F(FacadeFixture, RoutesEveryOperationToItsSideWithItsArguments) {
    const auto chest = WithId<ChestData>(5);
    const auto armor = WithId<ArmorData>(9);
    const EquippedParts parts(12, {"pilotId", 1});
    // One row of the routing table: the call to make, the side that must receive it, and the name
    // and arguments that side must record.
    struct Route {
        const char* name;
        // An operation that gives back a task returns it to be started. One that returns nothing
        // does its work at once, and its row uses the comma operator to make the call and then
        // yield an empty optional.
        std::function<std::optional<Engine::Task>(DataServer&)> call;
        Side side;
        ScriptedService::Call expected;
    };
    // The recorded arguments are joined with commas, and enumerators appear as their numbers:
    // ClanKind::Closed is the 2 before 100 in the CreateClan row, InviteOnly the 1 before 50 in
    // the UpdateClan row. Left-out arguments show what the facade fills in, such as the -1 for a
    // battle created without a score. The recorded name is the service's, which can differ from
    // the facade's: RemoteWakeUp arrives as WakeUp on the remote side.
    const std::vector<Route> routes{
        {"WakeUp", [](DataServer& f) { return f.WakeUp(); }, "local", {"WakeUp", "/data/Stavrin19.db"}},
        {"RemoteWakeUp",
         [](DataServer& f) { return f.RemoteWakeUp(); },
         "remote",
         {"WakeUp", "https://api.test"}},
        {"GetConfig", [](DataServer& f) { return f.GetConfig({}); }, "local", {"GetConfig", ""}},
        {"GetRemoteConfig", [](DataServer& f) { return f.GetRemoteConfig({}); }, "remote", {"GetConfig", ""}},
        {"Vars", [](DataServer& f) { return f.Vars({}); }, "local", {"Vars", ""}},
        {"CreateBattle",
         [](DataServer& f) { return f.CreateBattle(7, {}, 250); },
         "local",
         {"CreateBattle", "7,250"}},
        {"CreateBattle without a score",
         [](DataServer& f) { return f.CreateBattle(7, {}); },
         "local",
         {"CreateBattle", "7,-1"}},
        {"FinishBattle",
         [](DataServer& f) { return f.FinishBattle(3, 7, {}); },
         "local",
         {"FinishBattle", "3,7"}},
        {"GetBattle", [](DataServer& f) { return f.GetBattle(3, {}); }, "local", {"GetBattle", "3"}},
        {"CreateUser", [](DataServer& f) { return f.CreateUser("Ann", {}); }, "local", {"CreateUser", "Ann"}},
        {"CreateRemoteUser",
         [&](DataServer& f) { return f.CreateRemoteUser("Ann", 100, 2, 5, 3, parts, {}); },
         "remote",
         {"CreateUser7", "Ann,100,2,5,3,12"}},
        {"SyncRemoteUser",
         [&](DataServer& f) { return f.SyncRemoteUser("Ann", 100, 2, 5, 3, parts, {}); },
         "remote",
         {"SyncUser", "Ann,100,2,5,3,12"}},
        {"SendSocialData",
         [](DataServer& f) { return f.SendSocialData("g-1", {}); },
         "local",
         {"SendSocialData", "g-1"}},
        {"SendFirebaseToken",
         [](DataServer& f) { return f.SendFirebaseToken("push", true, {}); },
         "local",
         {"SendFirebaseToken", "push,1"}},
        {"RequestMatch",
         [](DataServer& f) {
             return f.RequestMatch(7, {{"eu-west-1", 40}}, {});
         },
         "local",
         {"RequestMatch", "7,1"}},
        {"BuyGold",
         [](DataServer& f) { return f.BuyGold(std::make_shared<GoldPack>(60, 1000), {}); },
         "local",
         {"BuyGold", "Gold1000"}},
        {"BuyMechItem",
         [](DataServer& f) { return f.BuyMechItem(WithId<ShopMechItemData>(4), {}); },
         "local",
         {"BuyMechItem", "4"}},
        {"Leaderboard", [](DataServer& f) { return f.Leaderboard({}); }, "local", {"Leaderboard", ""}},
        {"RemoteLeaderboards",
         [](DataServer& f) { return f.RemoteLeaderboards({}); },
         "remote",
         {"RemoteLeaderboards", ""}},
        {"ClanLeaderboards",
         [](DataServer& f) { return f.ClanLeaderboards({}); },
         "remote",
         {"ClanLeaderboards", ""}},
        {"Equip a pilot",
         [](DataServer& f) { return f.Equip<PilotData>(WithId<PilotData>(11), {}); },
         "local",
         {"Equip", "Pilot,11"}},
        {"Equip a cannon",
         [](DataServer& f) { return f.Equip<CannonData>(WithId<CannonData>(12), {}); },
         "local",
         {"Equip", "Cannon,12"}},
        {"StartUnlockChest",
         [&](DataServer& f) { return f.StartUnlockChest(chest, {}); },
         "local",
         {"StartUnlockChest", "5"}},
        {"OpenChest", [&](DataServer& f) { return f.OpenChest(chest, {}); }, "local", {"OpenChest", "5"}},
        {"UpgradeItem",
         [&](DataServer& f) { return f.UpgradeItem(armor, {}); },
         "local",
         {"UpgradeItem", "9"}},
        {"SetScore",
         [](DataServer& f) { return f.SetScore(420), std::nullopt; },
         "local",
         {"SetScore", "420,no callback"}},
        {"SetGold", [](DataServer& f) { return f.SetGold(100), std::nullopt; }, "local", {"SetGold", "100"}},
        {"UnlockAllItems",
         [](DataServer& f) { return f.UnlockAllItems(), std::nullopt; },
         "local",
         {"UnlockAllItems", ""}},
        {"SetXP", [](DataServer& f) { return f.SetXP(30), std::nullopt; }, "local", {"SetXP", "30"}},
        {"RefreshShop",
         [](DataServer& f) { return f.RefreshShop(), std::nullopt; },
         "local",
         {"RefreshShop", ""}},
        {"ReduceChestTimeWithAd",
         [&](DataServer& f) { return f.ReduceChestTimeWithAd(chest, 30), std::nullopt; },
         "local",
         {"ReduceChestTimeWithAd", "5,30"}},
        {"WinBattle", [](DataServer& f) { return f.WinBattle(), std::nullopt; }, "local", {"WinBattle", ""}},
        {"UnlockStoryBits",
         [](DataServer& f) { return f.UnlockStoryBits(), std::nullopt; },
         "local",
         {"UnlockStoryBits", ""}},
        {"ReduceRequestTime",
         [](DataServer& f) { return f.ReduceRequestTime(), std::nullopt; },
         "local",
         {"ReduceRequestTime", ""}},
        {"ResetDonations",
         [](DataServer& f) { return f.ResetDonations(), std::nullopt; },
         "local",
         {"ResetDonations", ""}},
        {"IncreaseItems",
         [](DataServer& f) { return f.IncreaseItems(), std::nullopt; },
         "local",
         {"IncreaseItems", ""}},
        {"PatchUser", [](DataServer& f) { return f.PatchUser(), std::nullopt; }, "local", {"PatchUser", ""}},
        {"PatchUserToken by token",
         [](DataServer& f) { return f.PatchUserToken("remote", "local"), std::nullopt; },
         "local",
         {"PatchUserToken", "remote,local"}},
        {"PatchUserToken by user",
         [](DataServer& f) { return f.PatchUserToken(7, "local"), std::nullopt; },
         "local",
         {"PatchUserToken", "7,local"}},
        {"AddCards",
         [&](DataServer& f) { return f.AddCards(armor, 3), std::nullopt; },
         "local",
         {"AddCards", "9,3"}},
        {"DonateCard",
         [&](DataServer& f) { return f.DonateCard(armor, 1, 5, 4), std::nullopt; },
         "local",
         {"DonateCard", "9,1,5,4"}},
        {"CreateClan",
         [](DataServer& f) { return f.CreateClan("Iron", 2, "We fight", ClanKind::Closed, 100, 1000, {}); },
         "remote",
         {"CreateClan", "Iron,2,We fight,2,100,1000"}},
        {"UpdateClan",
         [](DataServer& f) { return f.UpdateClan(5, 3, "Still", ClanKind::InviteOnly, 50, {}); },
         "remote",
         {"UpdateClan", "5,3,Still,1,50"}},
        {"SearchClan",
         [](DataServer& f) { return f.SearchClan("iron", 2, {}); },
         "remote",
         {"SearchClan", "iron,2"}},
        {"SearchUser",
         [](DataServer& f) { return f.SearchUser("ann", 1, {}); },
         "remote",
         {"SearchUser", "ann,1"}},
        {"JoinClan", [](DataServer& f) { return f.JoinClan(5, {}); }, "remote", {"JoinClan", "5"}},
        {"LeaveClan", [](DataServer& f) { return f.LeaveClan(5, {}); }, "remote", {"LeaveClan", "5"}},
        {"CreateClanMemberInvite (a request)",
         [](DataServer& f) { return f.CreateClanMemberInvite(5, {}); },
         "remote",
         {"CreateClanMemberInvite", "5"}},
        {"CreateClanMemberInvite (an invitation)",
         [](DataServer& f) { return f.CreateClanMemberInvite(5, 8, {}); },
         "remote",
         {"CreateClanMemberInvite", "5,8"}},
        {"CancelClanMemberInvite",
         [](DataServer& f) { return f.CancelClanMemberInvite(5, 9, {}); },
         "remote",
         {"CancelClanMemberInvite", "5,9"}},
        {"AcceptClanMemberInvite",
         [](DataServer& f) { return f.AcceptClanMemberInvite(5, 9, {}); },
         "remote",
         {"AcceptClanMemberInvite", "5,9"}},
        {"RejectClanMemberInvite",
         [](DataServer& f) { return f.RejectClanMemberInvite(5, 9, {}); },
         "remote",
         {"RejectClanMemberInvite", "5,9"}},
        {"PromoteClanMember",
         [](DataServer& f) { return f.PromoteClanMember(5, 3, {}); },
         "remote",
         {"PromoteClanMember", "5,3"}},
        {"DemoteClanMember",
         [](DataServer& f) { return f.DemoteClanMember(5, 3, {}); },
         "remote",
         {"DemoteClanMember", "5,3"}},
        {"KickOutClanMember",
         [](DataServer& f) { return f.KickOutClanMember(5, 3, {}); },
         "remote",
         {"KickOutClanMember", "5,3"}},
        {"BanClanMember",
         [](DataServer& f) { return f.BanClanMember(5, 3, {}); },
         "remote",
         {"BanClanMember", "5,3"}},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // Both lists are emptied, since the rows share one facade and the checks below compare
        // whole lists.
        Local().Calls.clear();
        Remote().Calls.clear();
        if (std::optional<Engine::Task> task = route.call(*facade)) {
            caller->StartTask(std::move(*task));
        }
        runner->Step(3);
        const std::vector<ScriptedService::Call> expected{route.expected};
        // Equality with a list of one call also catches an operation that is sent twice. The next
        // check catches one that reaches the other back end as well.
        EXPECT_EQ(route.side == "local" ? Local().Calls : Remote().Calls, expected);
        EXPECT_TRUE((route.side == "local" ? Remote().Calls : Local().Calls).empty());
    }
}

// A follow-up case: what the facade is asked, what the back end answers with, and the events a
// successful reply is followed by.
struct FollowUpCase {
    const char* name;
    // May be null when the case needs no preparation. It takes the base fixture because FollowUps
    // is declared further down; the cases cast back to it, which holds as long as they are run
    // from a FollowUps test.
    std::function<void(FacadeFixture&)> arrange;
    // Starts the operation with a callback that is told whether its reply succeeded.
    std::function<Engine::Task(DataServer&, std::function<void(bool)>)> start;
    // In the order in which they must be sent; after a failed reply the test expects none of them.
    std::vector<AnalyticsEvent> onSuccess;
};

// Adapts a callback that only wants to know about success to the reply type of any operation, so
// cases with different replies fit into one table.
template <typename T>
ResponseCallback<T> Told(std::function<void(bool)> told) {
    return [told = std::move(told)](Response<T> reply) { told(reply.Success()); };
}

AnalyticsParameter Number(const char* name, std::int64_t value) {
    return {name, value};
}
// Builds a std::string from the literal, so the value is held as text and compared by content.
AnalyticsParameter Text(const char* name, const char* value) {
    return {name, std::string(value)};
}

AnalyticsEvent Spend(const char* item, const char* currency, std::int64_t amount) {
    return Event("spend_virtual_currency",
                 {Text("item_name", item), Text("virtual_currency_name", currency), Number("value", amount)});
}
AnalyticsEvent Earn(const char* currency, std::int64_t amount) {
    return Event("earn_virtual_currency", {Text("virtual_currency_name", currency), Number("value", amount)});
}

// Holds the table of operations that are followed by analytics events, together with the builders
// for the records those cases send and receive. The fixed clock makes the price of opening a chest
// early come out the same on each run.
class FollowUps : public FacadeFixture {
protected:
    // Fixed now for the chest timers.
    class FixedClock : public IRecordClock {
    public:
        DateTime UtcNow() const override { return DateTime::FromUnixMilliseconds(1'700'000'000'000); }
        // Returning the time unchanged makes local time equal to UTC, whatever the time zone of
        // the machine.
        DateTime ToLocal(DateTime utc) const override { return utc; }
    };

    // A chest as the caller passes it in. Its cost decides the spend event: a positive amount is
    // reported under the chest's own name, while the cases with -1 and 0 are reported as an early
    // opening paid in gems.
    static std::shared_ptr<ChestData> Chest(ChestKind kind, std::int32_t costAmount, Currency currency) {
        auto chest = WithId<ChestData>(5);
        chest->Kind = kind;
        chest->CostAmount = costAmount;
        chest->CostCurrency = currency;
        return chest;
    }
    // The chest as the back end returns it, with its contents. The cases expect an earn event for
    // the amount that is not zero and none for a zero.
    static std::shared_ptr<ChestData> Opened(std::int32_t gold, std::int32_t gems) {
        auto chest = std::make_shared<ChestData>();
        chest->Gold = gold;
        chest->Gems = gems;
        return chest;
    }
    // Made anew on each call, so a change to one case's armor cannot leak into another. The 400
    // gold is the price the upgrade cases expect to see spent.
    static std::shared_ptr<ArmorData> Bastion() {
        auto armor = WithId<ArmorData>(9);
        armor->Name = "Bastion";
        armor->Rarity = ItemRarity::Epic;
        armor->Level = 3;
        armor->GoldToUpgrade = 400;
        return armor;
    }

    std::vector<FollowUpCase> Cases() {
        // Set before the table is used, because the case of the chest opened early measures its
        // remaining time against this clock.
        RecordServices::SetClock(std::make_shared<FixedClock>());
        return {
            {"BuyGold",
             nullptr,
             [](DataServer& f, auto told) {
                 return f.BuyGold(std::make_shared<GoldPack>(60, 1000), Told<ServerData>(told));
             },
             {Spend("Gold1000", "Gems", 60), Earn("Gold", 1000)}},
            {"BuyMechItem",
             nullptr,
             [](DataServer& f, auto told) {
                 // The event takes its item name from the armor inside the offer and its price
                 // from the offer itself: Bastion for 30 gems, with the 20 points as a fourth
                 // parameter.
                 auto offer = WithId<ShopMechItemData>(4);
                 offer->ItemData = Bastion();
                 offer->CostCurrency = Currency::Gems;
                 offer->CostAmount = 30;
                 offer->Points = 20;
                 return f.BuyMechItem(offer, Told<ShopMechItemData>(told));
             },
             {Event("spend_virtual_currency",
                    {Text("item_name", "Bastion"), Text("virtual_currency_name", "Gems"), Number("value", 30),
                     Number("points", 20)})}},
            {"Equip",
             [](FacadeFixture& t) { static_cast<FollowUps&>(t).Local().Results["Equip"] = Bastion(); },
             [](DataServer& f, auto told) { return f.Equip<ArmorData>(Bastion(), Told<ArmorData>(told)); },
             {Event("select_content", {Text("content_type", "ArmorData"), Text("item_id", "Bastion"),
                                       Text("item_rarity", "Epic"), Number("item_level", 3)})}},
            {"OpenChest bought",
             [](FacadeFixture& t) {
                 // The reply holds 120 gold and no gems, so after the 5 gems spent on the chest a
                 // single earn event follows.
                 static_cast<FollowUps&>(t).Local().Results["OpenChest"] = Opened(120, 0);
             },
             [](DataServer& f, auto told) {
                 return f.OpenChest(Chest(ChestKind::Silver, 5, Currency::Gems), Told<ChestData>(told));
             },
             {Spend("SilverChest", "Gems", 5), Earn("Gold", 120)}},
            {"OpenChest free",
             [](FacadeFixture& t) { static_cast<FollowUps&>(t).Local().Results["OpenChest"] = Opened(0, 3); },
             [](DataServer& f, auto told) {
                 // The cost of -1 must not reach the event, nor must the chest's currency: the
                 // case expects 0 gems although the chest says gold.
                 return f.OpenChest(Chest(ChestKind::Silver, -1, Currency::Gold), Told<ChestData>(told));
             },
             {Spend("OpenNowSilverChest", "Gems", 0), Earn("Gems", 3)}},
            {"OpenChest before its time",
             [](FacadeFixture& t) { static_cast<FollowUps&>(t).Local().Results["OpenChest"] = Opened(0, 0); },
             [](DataServer& f, auto told) {
                 // A cost of 0 together with a time still to run makes the remaining time the
                 // price.
                 auto chest = Chest(ChestKind::Gold, 0, Currency::Gold);
                 // 30 minutes and a second left: four started ten minutes.
                 chest->ReadyAt = DateTime::FromUnixMilliseconds(1'700'000'000'000 + 1'801'000);
                 // 1801 seconds divided by 600 is just over 3, so the price is 4 gems. The extra
                 // second is what tells rounding up from rounding down, which would give 3. The
                 // opened chest is empty, so no earn event follows.
                 return f.OpenChest(chest, Told<ChestData>(told));
             },
             {Spend("OpenNowGoldChest", "Gems", 4)}},
            {"UpgradeItem that raises the mech",
             [](FacadeFixture& t) {
                 auto& self = static_cast<FollowUps&>(t);
                 // The account installed just before the answer differs from the one the test
                 // starts with only in its last value, the level, which goes from 2 to 3. That
                 // difference is what brings the level_up event; the next case leaves the account
                 // alone and gets none.
                 self.InstallBeforeAnswer(self.Local(), Account(7, 400, 2, 4, 3));
             },
             [](DataServer& f, auto told) { return f.UpgradeItem(Bastion(), Told<ItemData>(told)); },
             {Spend("UpgradeBastion", "Gold", 400), Event("level_up", {Number("level", 3)})}},
            {"UpgradeItem without a level",
             nullptr,
             [](DataServer& f, auto told) { return f.UpgradeItem(Bastion(), Told<ItemData>(told)); },
             {Spend("UpgradeBastion", "Gold", 400)}},
            {"CreateBattle",
             nullptr,
             [](DataServer& f, auto told) { return f.CreateBattle(7, Told<BattleData>(told)); },
             {Event("match_start", {Number("battle_count", 4)}), Event("match_start_4")}},
            {"RequestMatch of a later battle",
             [](FacadeFixture& t) { static_cast<FollowUps&>(t).player->record->BattleCount = 12; },
             [](DataServer& f, auto told) { return f.RequestMatch(7, {}, Told<MatchRequestData>(told)); },
             {Event("match_request", {Number("battle_count", 12)})}},
        };
    }
};

TEST_F(FollowUps, ComeRightAfterTheCallbackAndOnlyOnSuccess) {
    // Runs the whole table twice, first with replies that succeed and then with replies that fail,
    // so each case also proves that a failure sends no event.
    for (const bool fails : {false, true}) {
        for (const FollowUpCase& one : Cases()) {
            SCOPED_TRACE(std::string(one.name) + (fails ? ", failed" : ""));
            // The arguments are id, score, rank, battle count and level. The count of 4 is where
            // the CreateBattle case gets its match_start_4. The account is renewed for each case
            // because some of them replace or change it.
            player->record = Account(7, 400, 2, 4, 2);
            // The scripted answers live on the shared service, so what one case arranged would
            // otherwise still be there for the next. This has to come before arrange.
            Local().Results.clear();
            Local().BeforeAnswer = nullptr;
            Local().Fails = fails;
            analytics->sent.clear();
            if (one.arrange) {
                one.arrange(*this);
            }
            std::vector<bool> replies;
            // Starts at a value that cannot pass for the expected 0, so the check below fails if
            // the callback never sets it.
            std::size_t eventsBeforeCallback = 99;
            std::int64_t callbackFrame = -1;
            caller->StartTask(one.start(*facade, [&](bool success) {
                replies.push_back(success);
                // Nothing may have been sent when the callback runs. With the frame compared
                // further down, this pins the events to the same frame as the callback but after
                // it.
                eventsBeforeCallback = analytics->sent.size();
                callbackFrame = Frame();
            }));
            runner->Step(4);
            // Exactly one reply with the expected outcome; a second callback would make the vector
            // longer and fail here.
            ASSERT_EQ(replies, std::vector<bool>{!fails});
            EXPECT_EQ(eventsBeforeCallback, 0u);
            EXPECT_EQ(analytics->Events(), fails ? std::vector<AnalyticsEvent>{} : one.onSuccess);
            for (const auto& sent : analytics->sent) {
                EXPECT_EQ(sent.Frame, callbackFrame);
            }
        }
    }
}

// An empty callback must be neither called nor taken as a reason to leave out the events: 500 gems
// spent and 10000 gold earned are still reported.
TEST_F(FacadeFixture, FollowUpsRunWithoutACallerCallback) {
    caller->StartTask(facade->BuyGold(std::make_shared<GoldPack>(500, 10000), {}));
    runner->Step(3);
    EXPECT_EQ(analytics->Events(),
              (std::vector<AnalyticsEvent>{Spend("Gold10000", "Gems", 500), Earn("Gold", 10000)}));
}

// FinishBattle's reply comes late; its events are spread over the frame of the reply and the next two.
struct FinishCase {
    const char* name;
    int lateFrames;
    bool fails;
    bool won;
    // The score and rank the account holds once the back end answers. The account starts with 400
    // and 2, so any other value counts as a change.
    std::int32_t scoreAfter;
    std::int32_t rankAfter;
    // Frames after the callback's, and the event.
    std::vector<std::pair<int, AnalyticsEvent>> events;
    // Whether the new score must also be sent to the remote back end, which the table expects
    // exactly where the score has changed, even after a failed reply.
    bool remoteScore;
};

TEST_F(FacadeFixture, FinishBattleCallsBackOnceAndSpreadsItsEventsOverTheNextTwoFrames) {
    const auto scoreEvent = [](std::int32_t score) {
        return Event("post_score", {Text("score_type", "Score"), Number("score", score), Number("level", 2)});
    };
    // In the first case the score goes from 400 to 430 and the rank from 2 to 3. The frame of the
    // reply brings match_end for battle 5 and its numbered twin, the next frame the 25 gold won,
    // the one after that both post_score events. In the last case the reply fails, so there is no
    // match_end, yet the score of 380 is still posted, one frame after the callback.
    const std::vector<FinishCase> cases{
        {"won, score and rank up",
         5,
         false,
         true,
         430,
         3,
         {{0, Event("match_end", {Number("battle_count", 5)})},
          {0, Event("match_end_5")},
          {1, Earn("Gold", 25)},
          {2, scoreEvent(430)},
          {2, Event("post_score", {Text("score_type", "Rank"), Number("score", 3), Number("level", 2)})}},
         true},
        {"lost with nothing changed",
         3,
         false,
         false,
         400,
         2,
         {{0, Event("match_end", {Number("battle_count", 5)})}, {0, Event("match_end_5")}},
         false},
        {"failed, nothing changed", 2, true, false, 400, 2, {}, false},
        {"failed after the score changed", 2, true, false, 380, 2, {{1, scoreEvent(380)}}, true},
    };
    for (const FinishCase& one : cases) {
        SCOPED_TRACE(one.name);
        player->record = Account(7, 400, 2, 4, 2);
        analytics->sent.clear();
        Remote().Calls.clear();
        Local().Frames = one.lateFrames;
        Local().Fails = one.fails;
        auto battle = std::make_shared<BattleData>();
        battle->UserData1 = Account(7, 400, 2, 4, 2);
        battle->UserData2 = Account(8, 400, 2, 4, 2);
        // Belongs to the first user, the player with id 7. The lost case has the same 25 in its
        // battle but expects no earn event, so the gold is reported only for the winner.
        battle->UserGold1 = 25;
        battle->WinnerId = one.won ? 7 : 8;
        Local().Results["FinishBattle"] = battle;
        // The new account is in place before the reply arrives. From then on the player's record
        // no longer holds the old score and rank, so a change can be noticed only against values
        // kept from before.
        InstallBeforeAnswer(Local(), Account(7, one.scoreAfter, one.rankAfter, 5, 2));

        int callbacks = 0;
        std::int64_t callbackFrame = -1;
        const std::int64_t started = Frame();
        caller->StartTask(facade->FinishBattle(3, battle->WinnerId, [&](Response<BattleData> reply) {
            ++callbacks;
            callbackFrame = Frame();
            EXPECT_EQ(reply.Success(), !one.fails);
        }));
        // Runs past the reply and the two frames after it, with some to spare, so an event sent
        // too late is recorded and fails the comparison.
        runner->Step(one.lateFrames + 6);
        ASSERT_EQ(callbacks, 1);
        // The callback must come in the very frame of the late answer, not one later.
        EXPECT_EQ(callbackFrame, started + one.lateFrames);
        std::vector<std::pair<int, AnalyticsEvent>> events;
        for (const auto& sent : analytics->sent) {
            // Turns the frame number into a distance from the callback, which makes the table
            // independent of how long the earlier cases ran.
            events.emplace_back(static_cast<int>(sent.Frame - callbackFrame), sent.Event);
        }
        EXPECT_EQ(events, one.events);
        // The remote call carries no callback: the player is not told how it went.
        const std::vector<ScriptedService::Call> remoteScore{
            {"SetScore", std::to_string(one.scoreAfter) + ",no callback"}};
        EXPECT_EQ(Remote().Calls, one.remoteScore ? remoteScore : std::vector<ScriptedService::Call>{});
    }
}

// With a local back end that stays silent, the facade must end the wait itself. The time comes
// from the configuration, and a value that is not a number falls back to the default of 10
// seconds, which at this rate is 600 frames.
TEST_F(FacadeFixture, FinishBattleWithoutALocalAnswerGivesAnErrorReplyAtTheBound) {
    struct Bound {
        const char* configuration;
        int frames;
    };
    // 60 frames a second.
    for (const Bound& bound : {Bound{"", 600}, Bound{"[server]\nfinishbattlewait = 2\n", 120},
                               Bound{"[server]\nfinishbattlewait = soon\n", 600}}) {
        SCOPED_TRACE(bound.configuration);
        UseConfiguration(bound.configuration);
        // The service still takes the call but does not reply, so the reply seen below must come
        // from the facade.
        Local().Answers = false;
        analytics->sent.clear();
        std::vector<Response<BattleData>> replies;
        caller->StartTask(
            facade->FinishBattle(3, 7, [&](Response<BattleData> reply) { replies.push_back(reply); }));
        // Stops two frames short of the bound to show that the facade does not give up early. The
        // four frames that follow cross it: 598 and then 602 for a bound of 600.
        runner->Step(bound.frames - 2);
        EXPECT_TRUE(replies.empty());
        runner->Step(4);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_TRUE(replies[0].NetworkError);
        EXPECT_FALSE(replies[0].Success());
        // More frames after the error reply, to show that the callback is not called a second
        // time.
        runner->Step(3);
        EXPECT_EQ(replies.size(), 1u);
        EXPECT_TRUE(analytics->sent.empty());
        EXPECT_TRUE(Local().Answered.empty());
    }
    const auto errors = Lines(Engine::LogType::Error);
    ASSERT_FALSE(errors.empty());
    // The last round is the one with the unreadable value, so its message names the default of 10
    // seconds. The warning checked below must name the key that could not be read.
    EXPECT_EQ(errors.back(), "The local back end did not answer FinishBattle of battle 3 within 10 s");
    const auto warnings = Lines(Engine::LogType::Warning);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("\"finishbattlewait\""), std::string::npos);
}

// One call, two replies: the local back end answers first, and the remote one is asked only after
// that. The caller's callback therefore runs twice and must be ready for two different outcomes.
TEST_F(FacadeFixture, SendUserNameCallsBackWithTheLocalThenTheRemoteReply) {
    Local().Frames = 1;
    Remote().Frames = 3;
    Remote().Fails = true;
    std::vector<std::pair<std::int64_t, bool>> replies;
    const std::int64_t started = Frame();
    Engine::TaskHandle task = caller->StartTask(facade->SendUserName(
        "Ann", [&](Response<MyData> reply) { replies.emplace_back(Frame() - started, reply.Success()); }));
    // Two frames cover the local reply, due after one, but not the remote one, which comes later.
    runner->Step(2);
    // The facade's task does not wait for the remote reply.
    EXPECT_TRUE(task.IsDone());
    runner->Step(4);
    // The waits add up because the requests run one after the other: the local success arrives in
    // frame 1, the remote failure in frame 1 + 3 = 4.
    EXPECT_EQ(replies, (std::vector<std::pair<std::int64_t, bool>>{{1, true}, {4, false}}));
    EXPECT_EQ(Local().Calls, (std::vector<ScriptedService::Call>{{"SendUserName", "Ann"}}));
    EXPECT_EQ(Remote().Calls, (std::vector<ScriptedService::Call>{{"SendUserName", "Ann"}}));
}

// A caller's host that goes while its request runs: what has not reached it is dropped, what the
// facade runs for itself goes on, and nothing freed is touched (the sanitizer build watches).
TEST_F(FacadeFixture, AHostDestroyedMidRequestGetsNothingMore) {
    int callbacks = 0;
    Remote().Frames = 4;
    caller->StartTask(facade->SendUserName("Ann", [&](Response<MyData>) { ++callbacks; }));
    runner->Step(2);
    ASSERT_EQ(callbacks, 1);
    // At this point the local reply has been delivered and the remote request is still waiting out
    // its 4 frames.
    host().Destroy(*callerObject);
    runner->Step(6);
    // The remote request ran to its end without the caller, while the count below stays at 1, so
    // its reply was dropped and not delivered to the destroyed host.
    EXPECT_EQ(Remote().Answered, std::vector<std::string>{"SendUserName"});
    EXPECT_EQ(callbacks, 1);

    // The local finish runs on the facade and still records the battle; the caller hears nothing.
    auto& other = host().CreateObject("Other screen").AddComponent<Caller>();
    Local().Frames = 4;
    // The score changes from what the account held before, which would normally bring events and a
    // remote SetScore. The checks at the end show that neither happens once the caller is gone.
    InstallBeforeAnswer(Local(), Account(7, 430, 3, 5, 2));
    other.StartTask(facade->FinishBattle(3, 7, [&](Response<BattleData>) { ++callbacks; }));
    runner->Step(1);
    host().Destroy(other.Object());
    runner->Step(8);
    // The service's list of answers runs on from the first half of the test, so it holds the
    // earlier SendUserName as well.
    EXPECT_EQ(Local().Answered, (std::vector<std::string>{"SendUserName", "FinishBattle"}));
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(analytics->sent.empty());
    EXPECT_EQ(Remote().Calls, (std::vector<ScriptedService::Call>{{"SendUserName", "Ann"}}));
}

TEST_F(FacadeFixture, AFacadeDestroyedMidRequestRunsNoFollowUps) {
    int callbacks = 0;
    // All three requests are still waiting for the local answer when the facade is destroyed after
    // the first frame.
    Local().Frames = 3;
    caller->StartTask(
        facade->BuyGold(std::make_shared<GoldPack>(60, 1000), [&](Response<ServerData>) { ++callbacks; }));
    caller->StartTask(facade->SendUserName("Ann", [&](Response<MyData>) { ++callbacks; }));
    // Kept apart from the counter, because this request ends differently: its reply is an error
    // made up on the facade's side, and the test looks into it.
    std::vector<Response<BattleData>> finished;
    caller->StartTask(
        facade->FinishBattle(3, 7, [&](Response<BattleData> reply) { finished.push_back(reply); }));
    runner->Step(1);
    host().Destroy(*facadeObject);
    runner->Step(6);
    // The replies reach the caller, still there; the events and the remote half were the facade's.
    EXPECT_EQ(callbacks, 2);
    // The finish ran on the facade: it went with it, and the caller hears so once.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].NetworkError);
    const auto errors = Lines(Engine::LogType::Error);
    ASSERT_FALSE(errors.empty());
    // The text differs from the one for a wait that ran out, so the log tells a stopped task from
    // a silent back end.
    EXPECT_EQ(errors.back(),
              "FinishBattle of battle 3 ended without an answer (the local back end's task ended, or "
              "the facade's tasks were stopped)");
    EXPECT_TRUE(analytics->sent.empty());
    EXPECT_TRUE(Remote().Calls.empty());
    // Destroying the object must also clear the static instance; otherwise later code would reach
    // a facade that is gone.
    EXPECT_FALSE(DataServer::HasInstance());
}

// The clan chat follows the player's clan as the reply left it.
TEST_F(FacadeFixture, ClanRepliesConnectAndDisconnectTheChat) {
    // The chat takes its token from the saved account, not from the player's record, so that
    // account has to exist before a connection is made.
    SaveManager::Current().MyData = StorableAccount();
    SaveManager::Current().MyData->Token = "secret";
    // What matters is the pair of fails and clanAfter: the first decides whether the reply counts
    // at all, the second which clan the player has when it arrives. The last two fields are how
    // often the chat must connect and disconnect.
    struct ChatCase {
        const char* name;
        std::function<Engine::Task(DataServer&)> start;
        bool fails;
        bool clanAfter;
        int connects;
        int disconnects;
    };
    // The operation alone does not decide. A join whose reply leaves no clan must not connect, a
    // leave whose reply keeps the clan must not disconnect, and a failed reply does neither, even
    // when the clan has changed.
    const std::vector<ChatCase> cases{
        {"config with a clan", [](DataServer& f) { return f.GetRemoteConfig({}); }, false, true, 1, 0},
        {"config without a clan", [](DataServer& f) { return f.GetRemoteConfig({}); }, false, false, 0, 0},
        {"created", [](DataServer& f) { return f.CreateClan("Iron", 1, "", ClanKind::Open, 0, 1000, {}); },
         false, true, 1, 0},
        {"joined", [](DataServer& f) { return f.JoinClan(5, {}); }, false, true, 1, 0},
        {"joined, but the reply set no clan", [](DataServer& f) { return f.JoinClan(5, {}); }, false, false,
         0, 0},
        {"join failed", [](DataServer& f) { return f.JoinClan(5, {}); }, true, true, 0, 0},
        {"left", [](DataServer& f) { return f.LeaveClan(5, {}); }, false, false, 0, 1},
        {"left, but the reply kept the clan", [](DataServer& f) { return f.LeaveClan(5, {}); }, false, true,
         0, 0},
        {"leave failed", [](DataServer& f) { return f.LeaveClan(5, {}); }, true, false, 0, 0},
    };
    for (const ChatCase& one : cases) {
        SCOPED_TRACE(one.name);
        chat->connections.clear();
        chat->disconnects = 0;
        // Leaves an old message and a later page in the facade, so that the checks at the end can
        // see a new connection clear them.
        facade->Messages.push_back(std::make_shared<ChatMessageData>());
        facade->MoreMessagesPage = 4;
        Remote().Fails = one.fails;
        auto clan = WithId<ClanData>(5);
        // Changes the clan just before the reply, as a real answer would through the record it
        // brings. The capture of one by reference holds because the table outlives the loop.
        Remote().BeforeAnswer = [this, clan, &one] {
            player->record->SetClan(one.clanAfter ? clan : nullptr);
        };
        caller->StartTask(one.start(*facade));
        runner->Step(3);
        // An assertion and not an expectation, since the first connection is read below and must
        // exist.
        ASSERT_EQ(static_cast<int>(chat->connections.size()), one.connects);
        EXPECT_EQ(chat->disconnects, one.disconnects);
        if (one.connects > 0) {
            // The current environment is the default one, the development server.
            EXPECT_EQ(chat->connections[0].Url, "wss://api.staging.velmorgames.com/clans/5/chat");
            EXPECT_EQ(chat->connections[0].SentHeaders,
                      (IChatConnector::Headers{{"X-TOKEN", "secret"}, {"X-BUNDLE-VERSION", "12"}}));
            EXPECT_TRUE(facade->Messages.empty());
            EXPECT_EQ(facade->MoreMessagesPage, 1);
        }
    }
}

// The scheme keeps its level of protection, http becoming ws and https becoming wss. The port and
// any path in the address stay, and the clan's path is added after them.
TEST(ChatUrl, TurnsTheApiAddressIntoTheClansSocket) {
    EXPECT_EQ(DataServer::ChatUrl("http://localhost:3000", 5), "ws://localhost:3000/clans/5/chat");
    EXPECT_EQ(DataServer::ChatUrl("https://api.example.com/v1", 12),
              "wss://api.example.com/v1/clans/12/chat");
}

}  // namespace
}  // namespace Velmor::Testing
