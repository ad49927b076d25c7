#pragma once

#include <string>
#include <vector>

#include "simulation/content/ai/StateAndAction.h"

namespace Velmor::Ai {

// Writes a bot profile in the form the content loader reads: a JSON array of entries keyed by
// their field names, enumerations as numbers, floats in their shortest exact text.
class ProfileWriter {
public:
    static std::string Write(const std::vector<StateAndAction>& profile);
};

}  // namespace Velmor::Ai
