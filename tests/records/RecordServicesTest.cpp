/*
 * Resets the record services, then reads each key of the remote configuration twice, as a whole
 * number and as a double, and compares both with the expected built-in value.
 */
#include <gtest/gtest.h>

#include "records/RecordServices.h"

namespace Velmor {
namespace {

TEST(RecordServicesTest, TheRemoteConfigurationReadsItsBuiltInDefaults) {
    RecordServices::Reset();
    struct Case {
        const char* key;
        std::int64_t asLong;
        double asDouble;
    };
    // The fraction 0.6 reads as 0 through the whole number getter, and a key without a default
    // gives 0 from both getters instead of failing.
    for (const Case& c : std::vector<Case>{{"battle_length_in_seconds", 60, 60},
                                           // A real default is single precision.
                                           {"max_bot_difficulty", 0, double{0.6f}},
                                           {"first_battle_with_difficulty", 30, 30},
                                           {"finish_battle_score_k", 59, 59},
                                           {"ads_per_silver_chest", 4, 4},
                                           {"ads_per_gold_chest", 8, 8},
                                           {"no_such_key", 0, 0}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RecordServices::RemoteConfig().GetLongValue(c.key), c.asLong);
        EXPECT_EQ(RecordServices::RemoteConfig().GetDoubleValue(c.key), c.asDouble);
    }
}

}  // namespace
}  // namespace Velmor
