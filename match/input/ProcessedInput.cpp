/*
 * Writes one processed sample as a single line of text for reading, with vectors in the form (x,
 * y).
 */
#include "match/input/ProcessedInput.h"

#include <sstream>

namespace Velmor {

namespace {

std::ostream& operator<<(std::ostream& out, Vector2 v) {
    return out << '(' << v.x << ", " << v.y << ')';
}

}  // namespace

std::string ProcessedInput::ToString() const {
    std::ostringstream out;
    // boolalpha prints the flags as true or false instead of 1 or 0.
    out << std::boolalpha << "Time: " << Time << ", Origin: " << Origin << ", Tapped: " << Tapped
        << ", Holding: " << Holding << ", MaxDistance: " << MaxDistance << ", LastDiff: " << LastDiff
        << ", TotalDiff: " << TotalDiff << ", Swipped: " << Swipped << ", SwipeAngle: " << SwipeAngle;
    return out.str();
}

}  // namespace Velmor
