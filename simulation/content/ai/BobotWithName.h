#pragma once

#include <string>
#include <vector>

#include "simulation/content/ai/StateAndAction.h"

namespace Velmor {

// A named bot profile.
struct BobotWithName {
    std::string Name;
    std::vector<Ai::StateAndAction> Bobot;
};

}  // namespace Velmor
