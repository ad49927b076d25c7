/*
 * Derives an entry's translation keys from its virtual currency and amount: Gold and 1000 look up
 * ShopGold1000 and ShopGold1000Description.
 */
#include "backend/ShopItem.h"

#include "runtime/Localization.h"

namespace Velmor {

std::string ShopItem::Name() const {
    return CurrencyName() + std::to_string(JustAmount());
}

std::string ShopItem::Title() const {
    return LocalizationManager::GetTranslation("Shop" + Name());
}

std::string ShopItem::Description() const {
    return LocalizationManager::GetTranslation("Shop" + Name() + "Description");
}

}  // namespace Velmor
