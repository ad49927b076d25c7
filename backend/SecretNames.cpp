/*
 * Finds secret keys by a substring search, so a word inside a longer key counts too.
 */
#include "backend/SecretNames.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Velmor {

bool NamesSecret(std::string_view key) {
    std::string lower(key);
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("token") != std::string::npos || lower.find("signature") != std::string::npos;
}

}  // namespace Velmor
