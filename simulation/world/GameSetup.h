#pragma once

#include <cstdint>

#include "simulation/fighter/FighterLoadout.h"

namespace Velmor {

class GameDataHolder;

// What a world is built from, taken out of the battle record once.
struct GameSetup {
    Velmor::GameDataHolder* GameDataHolder = nullptr;
    FighterLoadout Player1;
    FighterLoadout Player2;
    std::int32_t Seed = 0;
    std::int32_t LengthInSeconds = 63;
};

}  // namespace Velmor
