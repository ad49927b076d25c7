#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor::App {

// How far the sync with the remote back end has got; the lobby pages that need it read it.
enum class RemoteState : std::int32_t {
    None = 0,
    NoInternet = 1,
    Loading = 2,
    VersionError = 3,
    HttpError = 4,
    Success = 5,
    NetworkError = 6,
    AuthError = 7
};

}  // namespace Velmor::App

namespace Velmor {

template <>
struct EnumNames<App::RemoteState> {
    static constexpr std::array<std::string_view, 8> Names{
        "None", "NoInternet", "Loading", "VersionError", "HttpError", "Success", "NetworkError", "AuthError"};
};

}  // namespace Velmor
