/*
 * Checks how DataService reads its credentials from the saved account, wipes them from the stored
 * copies, ends operations that have nothing to send and takes its host address. Account state
 * passes through the static SaveManager, which the tests write and the service reads, so a test
 * sets MyData before it asks the service anything. Operations come back as engine tasks, which the
 * tests start on a component made on demand; they then look at the task handle, or at what the
 * service recorded, before and after the runner steps a frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "backend/DataService.h"
#include "backend/SaveGame.h"
#include "core/Utf16.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "tests/backend/BackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds no behaviour; it gives the tests a component to call StartTask on.
struct Owner : Engine::Component {};

class DataServiceTest : public BackendFixture {
protected:
    // Made on first use and then reused. The pointer does not own the component and is not
    // refreshed, so a test that replaces the host must not call this again with the old value.
    Owner& owner() {
        if (ownerComponent == nullptr) {
            ownerComponent = &host().CreateObject("owner").AddComponent<Owner>();
        }
        return *ownerComponent;
    }
    Owner* ownerComponent = nullptr;
    DataService service;
};

TEST_F(DataServiceTest, CredentialsFollowTheSavedToken) {
    // A missing record, a missing token and an empty token are separate rows because they are
    // three different states, and all of them must count as invalid and yield no bytes.
    struct Case {
        std::string name;
        bool record;
        std::optional<std::string> token;
        bool valid;
        std::vector<std::uint8_t> bytes;
    };
    // In the last row the middle letter takes two bytes in UTF-8, C3 A9, but comes out as a single
    // '?', so four bytes go in and three come out: replacement works by character, not by byte.
    const std::vector<Case> cases{
        {"no account", false, std::nullopt, false, {}},
        {"no token", true, std::nullopt, false, {}},
        {"empty token", true, "", false, {}},
        {"token", true, "Ab9", true, {'A', 'b', '9'}},
        {"token with letters outside ASCII", true, "a\xC3\xA9z", true, {'a', '?', 'z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveManager::Current().MyData = c.record ? StorableAccount() : nullptr;
        // Without a record MyData is null, so the token may be set only inside this branch.
        if (c.record) {
            SaveManager::Current().MyData->Token = c.token;
        }
        EXPECT_EQ(service.HasValidCredentials(), c.valid);
        EXPECT_EQ(service.tokenBytes(), c.bytes);
    }
}

TEST_F(DataServiceTest, ClearCredentialsForgetsTheTokenInTheFileAndTheCloudCopy) {
    const std::string token = "session-token-0123456789";
    SaveManager::Current().MyData = StorableAccount();
    SaveManager::Current().MyData->Token = token;
    // Puts the token on disk first; otherwise its absence after ClearCredentials would prove
    // nothing.
    SaveManager::Save(false);
    const std::u16string units = ToUtf16(token);
    // Looks for the token as UTF-16 with the low byte first, so 's' is searched as 73 00. A search
    // for the plain characters would miss a token stored this way and let the negative checks pass
    // wrongly.
    const auto holdsToken = [&](const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> pattern;
        for (char16_t unit : units) {
            pattern.push_back(static_cast<std::uint8_t>(unit));
            pattern.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) != bytes.end();
    };
    // Shows that the search does find a token that is present, which gives the later EXPECT_FALSE
    // checks their meaning.
    ASSERT_TRUE(holdsToken(ReadBytes(SaveManager::SaveGamePath())));

    service.ClearCredentials();
    EXPECT_FALSE(service.HasValidCredentials());
    // Must be an ASSERT, as the next line indexes the first entry. One entry in total also means
    // that the earlier Save(false) must not have added one.
    ASSERT_EQ(gameServices->saves.size(), 1u);
    EXPECT_FALSE(holdsToken(gameServices->saves[0].data));
    EXPECT_FALSE(holdsToken(ReadBytes(SaveManager::SaveGamePath())));
    // The backup counts too: a copy of the earlier save left there would still hold the token.
    EXPECT_FALSE(holdsToken(ReadBytes(SaveManager::SaveGamePathBackup())));
    // After the restart the account itself must still exist, since MyData is dereferenced, and its
    // token must be absent rather than an empty string.
    Restart();
    EXPECT_EQ(SaveManager::Current().MyData->Token, std::nullopt);
}

// No account is set up here, so clearing has no token to remove, yet one save must still go out.
TEST_F(DataServiceTest, ClearCredentialsWithoutAnAccountStillSaves) {
    service.ClearCredentials();
    EXPECT_EQ(gameServices->saves.size(), 1u);
    EXPECT_FALSE(service.HasValidCredentials());
}

// What the remote back end does not serve sends nothing and never calls back.
TEST_F(DataServiceTest, OperationsThatSendNothingEndOnTheirFirstRun) {
    const auto item = std::make_shared<const ArmData>();
    const auto chest = std::make_shared<const ChestData>();
    bool called = false;
    // Lambdas delay the calls, so an operation is created inside the loop, under the trace that
    // names it.
    const std::vector<std::pair<std::string, std::function<Engine::Task()>>> operations{
        {"Leaderboard", [&] { return service.Leaderboard([&](Response<UserData>) { called = true; }); }},
        {"SetGold", [&] { return service.SetGold(5); }},
        {"UnlockAllItems", [&] { return service.UnlockAllItems(); }},
        {"SetXP", [&] { return service.SetXP(5); }},
        {"RefreshShop", [&] { return service.RefreshShop(); }},
        {"ReduceChestTimeWithAd", [&] { return service.ReduceChestTimeWithAd(chest, 30); }},
        {"WinBattle", [&] { return service.WinBattle(); }},
        {"UnlockStoryBits", [&] { return service.UnlockStoryBits(); }},
        {"ReduceRequestTime", [&] { return service.ReduceRequestTime(); }},
        {"ResetDonations", [&] { return service.ResetDonations(); }},
        {"IncreaseItems", [&] { return service.IncreaseItems(); }},
        {"PatchUser", [&] { return service.PatchUser(); }},
        {"PatchUserToken by token", [&] { return service.PatchUserToken("remote", "local"); }},
        {"PatchUserToken by user", [&] { return service.PatchUserToken(3, "local"); }},
        {"AddCards", [&] { return service.AddCards(item, 2); }},
        {"DonateCard", [&] { return service.DonateCard(item, 1, 5, 5); }},
    };
    for (const auto& [name, start] : operations) {
        SCOPED_TRACE(name);
        // Starting a task runs it up to its first wait, so a handle that is done right here shows
        // that the operation never waited for a frame.
        const Engine::TaskHandle task = owner().StartTask(start());
        EXPECT_TRUE(task.IsDone());
        EXPECT_FALSE(task.Failed());
    }
    // Gives a late callback a frame to arrive; without the step, the check below would cover only
    // callbacks made during the calls.
    runner->Step();
    EXPECT_FALSE(called);
}

// The exception must leave the call itself. The returned task is discarded and never started, so
// an error raised only once the task ran would go unnoticed here.
TEST_F(DataServiceTest, RefusedOperationsFailInTheCall) {
    // Caught by hand so that the message can be compared as well. FAIL returns from the test if
    // the call is accepted.
    try {
        (void)service.CreateUser("Guest", [](Response<MyData>) {});
        FAIL() << "CreateUser(name) was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Este metodo no se deberia estar llamando");
    }
    EXPECT_THROW((void)service.BuyMechItem(std::make_shared<const ShopMechItemData>(), {}), std::logic_error);
}

TEST_F(DataServiceTest, WakeUpKeepsTheHostAndEndsAFrameLater) {
    UseConfiguration("[server]\nsigningkey=TestSigningKey0123456789abcdefAB\n");
    const Engine::TaskHandle task = owner().StartTask(service.WakeUp("https://api.example.test"));
    // Host and log line are already in place after the first run, while the task is still waiting;
    // a single step then finishes it.
    EXPECT_EQ(service.Host(), "https://api.example.test");
    EXPECT_THAT(Lines(Engine::LogType::Log), Contains("Host: https://api.example.test"));
    EXPECT_FALSE(task.IsDone());
    runner->Step();
    EXPECT_TRUE(task.IsDone());
}

// Every request carries the account token, so none may go out in clear to another machine.
TEST_F(DataServiceTest, WakeUpRefusesPlainHttpToAnotherMachine) {
    UseConfiguration("[server]\nsigningkey=TestSigningKey0123456789abcdefAB\n");
    owner().StartTask(service.WakeUp("http://api.example.test"));
    // A refused address leaves the host empty and writes one error, and the usual "Host:" line
    // must not appear.
    EXPECT_EQ(service.Host(), "");
    EXPECT_THAT(Lines(Engine::LogType::Error), ElementsAre(::testing::HasSubstr("in clear")));
    EXPECT_THAT(Lines(Engine::LogType::Log), IsEmpty());

    // Plain http is accepted for the loopback address because that traffic stays on the machine.
    // Using the same service also shows that an earlier refusal does not block a later valid
    // address.
    owner().StartTask(service.WakeUp("http://127.0.0.1:3000"));
    EXPECT_EQ(service.Host(), "http://127.0.0.1:3000");
}

}  // namespace
}  // namespace Velmor::Testing
