#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "simulation/content/ColliderListData.h"
#include "simulation/content/ai/StateAndAction.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

// Builds content objects from the text of content files. Keys are the fields' names, an
// enumeration is its number, absent keys keep the defaults; any malformed or mistyped input
// is a ContentError whose message starts with `fileName`.
class ContentReader {
public:
    static ActionData ReadActionData(std::string_view text, const std::string& fileName);
    static ColliderListData ReadColliderListData(std::string_view text, const std::string& fileName);
    // A bot profile: an array of recorded situations.
    static std::vector<Ai::StateAndAction> ReadBobot(std::string_view text, const std::string& fileName);
};

}  // namespace Velmor
