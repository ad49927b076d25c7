/*
 * Turns clock times and seconds into tick numbers by single-precision division, with one helper
 * making the cast to int32 defined for every float.
 */
#include "core/gameplay/GameTime.h"

#include <cmath>

namespace Velmor::Gameplay {

std::int32_t GameTime::TruncateToInt(float value) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // 2^31 is the first float beyond int32; everything below it truncates exactly.
    if (value >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t GameTime::ExpectedTickAt(std::int64_t time) const {
    // The subtraction is done in int64, before precision drops to float. 50 ms after the start
    // gives tick 3; 10 ms before it gives 0, not -1.
    return TruncateToInt(static_cast<float>(time - startTime) / TimePerTickInMilliseconds);
}

std::int32_t GameTime::TimeTick(float seconds) {
    return TruncateToInt(seconds / TimePerTickInSeconds);
}

}  // namespace Velmor::Gameplay
