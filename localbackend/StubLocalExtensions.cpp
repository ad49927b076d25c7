/*
 * Decides whether the current player's gems or gold, as held in the loaded player record, cover
 * the price of opening a chest.
 */
#include "localbackend/StubLocalExtensions.h"

#include <stdexcept>

#include "backend/AppServices.h"
#include "records/MyData.h"

namespace Velmor {

bool StubLocalExtensions::CanBuy(const ChestData& chest) {
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    if (!player) {
        return false;
    }
    // Without a positive price the currency is not looked at.
    if (chest.CostAmount <= 0) {
        return player->Gems >= chest.OpenNowCost();
    }
    switch (chest.CostCurrency) {
        case Currency::Gems:
            return player->Gems >= chest.CostAmount;
        case Currency::Gold:
            return player->Gold >= chest.CostAmount;
    }
    throw std::logic_error("Unknown cost currency");
}

}  // namespace Velmor
