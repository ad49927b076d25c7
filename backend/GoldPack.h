#pragma once

#include <cstdint>
#include <string>

#include "backend/ShopItem.h"

namespace Velmor {

// A shop pack that trades gems for gold through the back end: the local back end takes the gems and
// adds the gold.
class GoldPack : public ShopItem {
public:
    GoldPack(std::int32_t cost, std::int32_t amount) : Cost(cost), Amount(amount) {}

    // The price in gems.
    std::int32_t Cost;
    // The gold given.
    std::int32_t Amount;

    std::string CurrencyName() const override { return "Gold"; }
    std::string CostWithCurrency() const override;
    std::int32_t JustAmount() const override { return Amount; }
    std::string AmountWithCurrency() const override;
    // There is a current player record and it holds at least Cost gems.
    bool CanBuy() const override;
    // Runs the facade's BuyGold on the facade itself: onSuccess on a successful reply, onFailure
    // otherwise (also when there is no facade to buy through). onCancel is never called.
    void Buy(Action onSuccess, Action onFailure, Action onCancel) const override;
};

}  // namespace Velmor
