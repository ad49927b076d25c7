#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "core/RandomGenerator.h"

namespace Velmor {

struct ExtendList {
    // In place: for n from the count down to 2, swap element n - 1 with a uniformly drawn
    // element k in [0, n).
    template <typename T>
    static void Shuffle(std::vector<T>& list, RandomGenerator& random = RandomGenerator::Shared()) {
        for (std::size_t n = list.size(); n > 1; --n) {
            const auto k = static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(n)));
            if constexpr (std::is_same_v<T, bool>) {
                // A bool vector's elements are bits behind proxies.
                std::vector<bool>::swap(list[k], list[n - 1]);
            } else {
                std::swap(list[k], list[n - 1]);
            }
        }
    }
};

}  // namespace Velmor
