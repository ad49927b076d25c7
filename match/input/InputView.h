#pragma once

#include "engine/Component.h"

namespace Velmor {

// The battle's input screen: the object the input managers, their touch sources and their gesture
// processors live under. It has no behaviour of its own; the battle shows it and picks a manager.
class InputView : public Engine::Component {};

}  // namespace Velmor
