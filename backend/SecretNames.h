#pragma once

#include <string_view>

namespace Velmor {

// Whether a key names a token or a signature (in any letter case): its value never goes to the log.
bool NamesSecret(std::string_view key);

}  // namespace Velmor
