#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Velmor {

// An entry of the shop that its screens show and buy without knowing its kind: a name that keys
// its icon and texts, a cost and an amount as rich text with currency icons, whether the player can
// buy it now, and a buy with three outcomes.
class ShopItem {
public:
    using Action = std::function<void()>;

    virtual ~ShopItem() = default;

    // The currency the entry gives.
    virtual std::string CurrencyName() const = 0;
    // The cost as rich text with the paying currency's icon.
    virtual std::string CostWithCurrency() const = 0;
    virtual std::int32_t JustAmount() const = 0;
    // The amount as rich text with the given currency's icon.
    virtual std::string AmountWithCurrency() const = 0;
    virtual bool CanBuy() const { return true; }
    // Starts buying the entry; later calls exactly one of the three actions.
    virtual void Buy(Action onSuccess, Action onFailure, Action onCancel) const = 0;

    // CurrencyName then JustAmount: a pack of 1,000 gold is Gold1000, also the name of its icon.
    std::string Name() const;
    // The translations of "Shop" + Name and of "Shop" + Name + "Description"; empty when missing.
    std::string Title() const;
    std::string Description() const;
};

}  // namespace Velmor
