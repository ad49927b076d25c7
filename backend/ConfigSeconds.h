#pragma once

#include <string>

namespace Velmor {

// A whole number of seconds above 0 from section "server" of the local configuration; a missing key
// gives the default, and anything else the default with a warning naming the key.
long ServerSecondsSetting(const std::string& key, long defaultSeconds);

}  // namespace Velmor
