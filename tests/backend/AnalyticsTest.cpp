/*
 * Checks the names and parameters of the events that the analytics helpers send, by installing a
 * recorder as the app's analytics service and comparing what it collected. The service is shared
 * state, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include "backend/Analytics.h"
#include "tests/backend/FacadeFixture.h"

namespace Velmor::Testing {
namespace {

class AnalyticsEvents : public ::testing::Test {
protected:
    AnalyticsEvents() { AppServices::SetAnalytics(recorder); }
    ~AnalyticsEvents() override { AppServices::Reset(); }
    // Member initializers run before the constructor's body, so the recorder exists when it is
    // installed there.
    std::shared_ptr<RecordingAnalytics> recorder = std::make_shared<RecordingAnalytics>();
};

TEST_F(AnalyticsEvents, MatchEventsAreAlsoNumberedForTheFirstBattles) {
    struct Case {
        void (*send)(std::int32_t);
        std::int32_t count;
        std::vector<AnalyticsEvent> events;
    };
    // The numbered event stops at the tenth battle: a count of 9 gives match_end and match_end_9,
    // a count of 10 gives match_end alone. A count of 0 is numbered too, so it is not treated as
    // missing.
    const std::vector<Case> cases{
        {Analytics::MatchEnd, 9, {Event("match_end", {{"battle_count", 9}}), Event("match_end_9")}},
        {Analytics::MatchEnd, 10, {Event("match_end", {{"battle_count", 10}})}},
        {Analytics::MatchStart, 0, {Event("match_start", {{"battle_count", 0}}), Event("match_start_0")}},
        {Analytics::MatchRequest,
         1,
         {Event("match_request", {{"battle_count", 1}}), Event("match_request_1")}},
    };
    for (const Case& one : cases) {
        recorder->sent.clear();
        one.send(one.count);
        EXPECT_EQ(recorder->Events(), one.events) << one.count;
    }
}

// The enumerators must arrive as text, such as Gems or Legend, not as their numbers.
TEST_F(AnalyticsEvents, CurrencyRarityAndScoreEventsNameTheirEnumerations) {
    Analytics::EarnVirtualCurrency(Currency::Gems, 3);
    Analytics::SelectContent("LegData", "Strider", ItemRarity::Legend, 2);
    Analytics::PostScore("Rank", 4, 7);
    EXPECT_EQ(
        recorder->Events(),
        (std::vector<AnalyticsEvent>{
            Event("earn_virtual_currency", {{"virtual_currency_name", std::string("Gems")}, {"value", 3}}),
            Event("select_content", {{"content_type", std::string("LegData")},
                                     {"item_id", std::string("Strider")},
                                     {"item_rarity", std::string("Legend")},
                                     {"item_level", 2}}),
            Event("post_score", {{"score_type", std::string("Rank")}, {"score", 4}, {"level", 7}}),
        }));
}

}  // namespace
}  // namespace Velmor::Testing
