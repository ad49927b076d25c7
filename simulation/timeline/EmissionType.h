#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// The kind of projectile a cannon fires; None is no projectile.
enum class EmissionType : std::int32_t { Grenade = 0, Rocket = 1, None = 2 };

template <>
struct EnumNames<EmissionType> {
    static constexpr std::array<std::string_view, 3> Names{"Grenade", "Rocket", "None"};
};

}  // namespace Velmor
