#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace Velmor {

// Each enumeration whose members are named in content, logs or back-end replies declares
// its names in declaration order (its members are numbered 0, 1, 2, ...):
//   template <> struct EnumNames<PlayerWeapon> { static constexpr std::array<std::string_view, 3> Names{...};
//   };
template <typename E>
struct EnumNames;

template <typename E>
constexpr std::size_t EnumCount() {
    return EnumNames<E>::Names.size();
}

// Whether the number is one of the enumeration's members.
template <typename E>
constexpr bool IsDefined(std::int64_t value) {
    return value >= 0 && value < static_cast<std::int64_t>(EnumCount<E>());
}

// The member's name, or "" for a number outside the enumeration.
template <typename E>
constexpr std::string_view EnumName(E value) {
    const auto index = static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value));
    return IsDefined<E>(index) ? EnumNames<E>::Names[static_cast<std::size_t>(index)] : std::string_view();
}

// The member with exactly this name.
template <typename E>
constexpr std::optional<E> ParseEnum(std::string_view name) {
    for (std::size_t i = 0; i < EnumCount<E>(); ++i) {
        if (EnumNames<E>::Names[i] == name) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

}  // namespace Velmor
