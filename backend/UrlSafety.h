#pragma once

#include <string_view>

namespace Velmor {

// Whether the URL is plain HTTP to a host other than this machine (localhost, 127.0.0.0/8, ::1):
// a request to it would carry the account token across a network in clear. Anything that is not an
// http URL (https, a file path) is not.
bool IsPlainHttpToRemoteHost(std::string_view url);

// Whether the URL starts with "http://" or "https://" (any letter case) and names something after it.
bool IsHttpUrl(std::string_view url);

}  // namespace Velmor
