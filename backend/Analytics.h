#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/RecordEnums.h"

namespace Velmor {

// The analytics events the back-end facade reports: each operation builds one event (the match
// events also a numbered one for the first battles) and hands it to the app's analytics service.
// Nothing is stored or retried; an event that cannot be sent is lost.
class Analytics {
public:
    // Battle counts up to this one also send "match_start_{count}" and the like, without parameters.
    static constexpr std::int32_t LastNumberedBattle = 9;

    static void MatchStart(std::int32_t battleCount);
    static void MatchRequest(std::int32_t battleCount);
    static void MatchEnd(std::int32_t battleCount);
    static void EarnVirtualCurrency(Currency currency, std::int32_t currencyAmount);
    static void SpendVirtualCurrency(const std::string& itemName, Currency currency,
                                     std::int32_t currencyAmount);
    static void SpendVirtualCurrency(const std::string& itemName, Currency currency,
                                     std::int32_t currencyAmount, std::int32_t points);
    static void SelectContent(const std::string& contentType, const std::string& itemId,
                              ItemRarity itemRarity, std::int32_t itemLevel);
    static void LevelUp(std::int32_t level);
    // scoreType is "Score" or "Rank".
    static void PostScore(const std::string& scoreType, std::int32_t score, std::int32_t level);

private:
    static void Match(std::string_view name, std::int32_t battleCount);
};

}  // namespace Velmor
