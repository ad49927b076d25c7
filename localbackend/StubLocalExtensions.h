#pragma once

#include "records/ChestData.h"

namespace Velmor {

// Tests of the local back end's records that the lobby asks before it sends a request.
class StubLocalExtensions {
public:
    // The current player can pay to open the chest now: a shop chest's price in its currency, any
    // other chest the gems of its time left. False without a player record; std::logic_error for a
    // shop chest of an unknown currency.
    static bool CanBuy(const ChestData& chest);
};

}  // namespace Velmor
