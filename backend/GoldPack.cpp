/*
 * Formats a gold pack's price and amount as sprite tags followed by the number, and buys the pack
 * through the back-end facade. Buy hands over a task and leaves the outcome to the callbacks; it
 * does not ask CanBuy itself, so a caller that wants the gem check makes it first.
 */
#include "backend/GoldPack.h"

#include <memory>

#include "backend/AppServices.h"
#include "backend/DataServer.h"
#include "engine/Logger.h"
#include "records/MyData.h"

namespace Velmor {

std::string GoldPack::CostWithCurrency() const {
    return "<sprite=\"Currencies\" name=\"Gems\">" + std::to_string(Cost);
}

std::string GoldPack::AmountWithCurrency() const {
    return "<sprite=\"Currencies\" name=\"Golds\">" + std::to_string(Amount);
}

bool GoldPack::CanBuy() const {
    const std::shared_ptr<const MyData> player = AppServices::CurrentPlayer().MyData();
    return player != nullptr && player->Gems >= Cost;
}

void GoldPack::Buy(Action onSuccess, Action onFailure, Action) const {
    if (!DataServer::HasInstance()) {
        Engine::Logger::Error("The gold pack " + Name() + " cannot be bought: there is no back-end facade");
        if (onFailure) {
            onFailure();
        }
        return;
    }
    DataServer& facade = DataServer::Instance();
    // The task holds a copy of the pack: the shop may rebuild its list before the reply comes.
    auto pack = std::make_shared<const GoldPack>(*this);
    facade.StartTask(facade.BuyGold(
        std::move(pack),
        [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](Response<ServerData> reply) {
            // A failed reply of whatever kind ends in onFailure; either callback may be empty,
            // hence the check before the call.
            const Action& outcome = reply.Success() ? onSuccess : onFailure;
            if (outcome) {
                outcome();
            }
        }));
}

}  // namespace Velmor
