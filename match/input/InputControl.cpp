#include "match/input/InputControl.h"

namespace Velmor {

bool InputControl::Contains(Vector2 point) const {
    const Vector2 lower = LowerLeft();
    const Vector2 upper = UpperRight();
    return point.x >= lower.x && point.x <= upper.x && point.y >= lower.y && point.y <= upper.y;
}

void InputControl::MoveTo(Vector2 worldCenter) {
    const Vector2 half = (UpperRight() - LowerLeft()) / 2.0f;
    SetWorldRect(worldCenter - half, worldCenter + half);
}

void InputControl::Click() const {
    // A listener may change the list (a button that removes itself).
    const auto called = listeners;
    for (const auto& listener : called) {
        listener();
    }
}

}  // namespace Velmor
