/*
 * Checks the gold packs that close the shop list: their displayed texts, their translated titles,
 * when they can be bought and how a purchase reports back. The first two tests work on the packs
 * directly, while the buying tests use FacadeFixture, where affordability depends on the player's
 * record and a purchase runs on the facade until the local scripted back end answers. Localization
 * sources and the recorded calls outlive a single check, so they are cleared where leftovers would
 * alter a result.
 */
#include <gtest/gtest.h>

#include "backend/GoldPack.h"
#include "backend/ShopItems.h"
#include "runtime/Localization.h"
#include "tests/backend/FacadeFixture.h"

namespace Velmor::Testing {
namespace {

TEST(GoldPacks, TheShopEndsWithThreePacksNamedAndPricedForItsScreens) {
    struct Shown {
        std::string name;
        std::string cost;
        std::string amount;
        std::int32_t justAmount;
    };
    const std::vector<Shown> expected{
        {"Gold1000", "<sprite=\"Currencies\" name=\"Gems\">60", "<sprite=\"Currencies\" name=\"Golds\">1000",
         1000},
        {"Gold10000", "<sprite=\"Currencies\" name=\"Gems\">500",
         "<sprite=\"Currencies\" name=\"Golds\">10000", 10000},
        {"Gold100000", "<sprite=\"Currencies\" name=\"Gems\">4500",
         "<sprite=\"Currencies\" name=\"Golds\">100000", 100000},
    };
    const auto& list = ShopItems::List();
    // Stops the test on a short list, where the unsigned index below would wrap around.
    ASSERT_GE(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Counts from the end: with three expected packs, i = 0 is the third last item, so items
        // added at the front do not disturb the test.
        const ShopItem& pack = *list[list.size() - expected.size() + i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(pack.Name(), expected[i].name);
        EXPECT_EQ(pack.CurrencyName(), "Gold");
        EXPECT_EQ(pack.CostWithCurrency(), expected[i].cost);
        EXPECT_EQ(pack.AmountWithCurrency(), expected[i].amount);
        EXPECT_EQ(pack.JustAmount(), expected[i].justAmount);
    }
}

TEST(GoldPacks, TitleAndDescriptionAreTheTranslationsOfTheNameEmptyWithoutOne) {
    // Sources is static, so it is reset before and after to keep other tests' texts out and these
    // from leaking.
    LocalizationManager::ResetForTests();
    LocalizationManager::Sources.push_back(
        {{"English"},
         {{"ShopGold1000", {"A bag of gold"}}, {"ShopGold1000Description", {"1,000 gold coins"}}}});
    const GoldPack small(60, 1000);
    EXPECT_EQ(small.Title(), "A bag of gold");
    EXPECT_EQ(small.Description(), "1,000 gold coins");
    // The keys are "Shop" plus the pack's name, with "Description" added for the second text.
    // ShopGold100000 has no entry, so both texts are empty.
    const GoldPack large(4500, 100000);
    EXPECT_EQ(large.Title(), "");
    EXPECT_EQ(large.Description(), "");
    LocalizationManager::ResetForTests();
}

TEST_F(FacadeFixture, AGoldPackCanBeBoughtWithExactlyItsCostInGems) {
    const GoldPack pack(500, 10000);
    player->record = nullptr;
    EXPECT_FALSE(pack.CanBuy());
    player->record = Account(7, 0, 1, 0, 1);
    // Brackets the price of 500: 499 gems are too few, 500 are enough.
    for (const auto& [gems, can] :
         std::vector<std::pair<std::int32_t, bool>>{{0, false}, {499, false}, {500, true}, {501, true}}) {
        player->record->Gems = gems;
        EXPECT_EQ(pack.CanBuy(), can) << gems << " gems";
    }
    // Before the app controller exists.
    AppServices::SetCurrentPlayer(nullptr);
    EXPECT_FALSE(pack.CanBuy());
}

TEST_F(FacadeFixture, BuyingAGoldPackCallsExactlyOneOutcomeWhenTheReplyComes) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "succeeded");
        Local().Fails = fails;
        // The scripted service lives through both rounds; without clearing, the second would find
        // two BuyGold calls.
        Local().Calls.clear();
        int successes = 0;
        int failures = 0;
        int cancels = 0;
        // The pack is a temporary, gone when this statement ends, so the purchase must not depend
        // on it while waiting for the reply.
        GoldPack(60, 1000).Buy([&] { ++successes; }, [&] { ++failures; }, [&] { ++cancels; });
        EXPECT_EQ(successes + failures, 0);
        runner->Step(3);
        EXPECT_EQ(successes, fails ? 0 : 1);
        EXPECT_EQ(failures, fails ? 1 : 0);
        EXPECT_EQ(cancels, 0);
        EXPECT_EQ(Local().Calls, (std::vector<ScriptedService::Call>{{"BuyGold", "Gold1000"}}));
    }
}

TEST_F(FacadeFixture, ABuyGoesOnWhenTheScreenThatStartedItIsGoneAndFailsWithoutAFacade) {
    // The purchase runs on the facade, not on the caller.
    int successes = 0;
    GoldPack(60, 1000).Buy([&] { ++successes; }, {}, {});
    host().Destroy(*callerObject);
    runner->Step(3);
    EXPECT_EQ(successes, 1);

    host().Destroy(*facadeObject);
    runner->Step(1);
    int failures = 0;
    GoldPack(60, 1000).Buy({}, [&] { ++failures; }, {});
    // No step is needed: without a facade the failure is reported inside Buy itself.
    EXPECT_EQ(failures, 1);
}

}  // namespace
}  // namespace Velmor::Testing
