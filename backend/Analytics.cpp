/*
 * Turns typed calls into analytics events, each a name with a list of keyed parameters, and passes
 * them to whichever analytics service is installed. The constants and the helpers in the unnamed
 * namespace fix the spelling and the value types, and Send is the one way out. Enum values travel
 * as text taken from their name tables, so changing an entry there changes what the reports
 * contain.
 */
#include "backend/Analytics.h"

#include <utility>

#include "backend/AppServices.h"
#include "core/EnumNames.h"

namespace Velmor {
namespace {

// The analytics service's standard event and parameter names.
constexpr const char* EventEarnVirtualCurrency = "earn_virtual_currency";
constexpr const char* EventSpendVirtualCurrency = "spend_virtual_currency";
constexpr const char* EventSelectContent = "select_content";
constexpr const char* EventLevelUp = "level_up";
constexpr const char* EventPostScore = "post_score";
constexpr const char* ParameterVirtualCurrencyName = "virtual_currency_name";
constexpr const char* ParameterValue = "value";
constexpr const char* ParameterItemName = "item_name";
constexpr const char* ParameterContentType = "content_type";
constexpr const char* ParameterItemId = "item_id";
constexpr const char* ParameterLevel = "level";
constexpr const char* ParameterScore = "score";

// The callers' 32-bit counts, amounts and levels widen to 64 bits here without loss.
AnalyticsParameter Number(const char* name, std::int64_t value) {
    return {name, value};
}
AnalyticsParameter Text(const char* name, std::string value) {
    return {name, std::move(value)};
}

// The service is looked up for each event, so one installed later receives the events that follow.
void Send(AnalyticsEvent event) {
    AppServices::Analytics().LogEvent(event);
}

// Shared by both SpendVirtualCurrency overloads, so a purchase with points differs from one
// without only by the parameter appended to it.
AnalyticsEvent Spend(const std::string& itemName, Currency currency, std::int32_t currencyAmount) {
    return {EventSpendVirtualCurrency,
            {Text(ParameterItemName, itemName),
             Text(ParameterVirtualCurrencyName, std::string(EnumName(currency))),
             Number(ParameterValue, currencyAmount)}};
}

}  // namespace

// Sends the general event for every battle and, up to LastNumberedBattle, a second one with the
// count in its name. Count 3 gives "match_start" with battle_count 3, then "match_start_3"; count
// 10 gives only the first. There is no lower bound, so count 0 gives "match_start_0" as well.
void Analytics::Match(std::string_view name, std::int32_t battleCount) {
    Send({std::string(name), {Number("battle_count", battleCount)}});
    if (battleCount <= LastNumberedBattle) {
        Send({std::string(name) + "_" + std::to_string(battleCount), {}});
    }
}

void Analytics::MatchStart(std::int32_t battleCount) {
    Match("match_start", battleCount);
}
void Analytics::MatchRequest(std::int32_t battleCount) {
    Match("match_request", battleCount);
}
void Analytics::MatchEnd(std::int32_t battleCount) {
    Match("match_end", battleCount);
}

void Analytics::EarnVirtualCurrency(Currency currency, std::int32_t currencyAmount) {
    Send({EventEarnVirtualCurrency,
          {Text(ParameterVirtualCurrencyName, std::string(EnumName(currency))),
           Number(ParameterValue, currencyAmount)}});
}

void Analytics::SpendVirtualCurrency(const std::string& itemName, Currency currency,
                                     std::int32_t currencyAmount) {
    Send(Spend(itemName, currency, currencyAmount));
}

void Analytics::SpendVirtualCurrency(const std::string& itemName, Currency currency,
                                     std::int32_t currencyAmount, std::int32_t points) {
    AnalyticsEvent event = Spend(itemName, currency, currencyAmount);
    event.Parameters.push_back(Number("points", points));
    Send(std::move(event));
}

void Analytics::SelectContent(const std::string& contentType, const std::string& itemId,
                              ItemRarity itemRarity, std::int32_t itemLevel) {
    Send({EventSelectContent,
          {Text(ParameterContentType, contentType), Text(ParameterItemId, itemId),
           Text("item_rarity", std::string(EnumName(itemRarity))), Number("item_level", itemLevel)}});
}

void Analytics::LevelUp(std::int32_t level) {
    Send({EventLevelUp, {Number(ParameterLevel, level)}});
}

void Analytics::PostScore(const std::string& scoreType, std::int32_t score, std::int32_t level) {
    Send({EventPostScore,
          {Text("score_type", scoreType), Number(ParameterScore, score), Number(ParameterLevel, level)}});
}

}  // namespace Velmor
