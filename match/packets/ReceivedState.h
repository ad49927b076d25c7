#pragma once

#include <optional>
#include <string>

#include "simulation/snapshots/GameState.h"

namespace Velmor::Networking {

// Why a world state from the server must not reach the match, or nothing when it may. The
// packet readers call it for every state they take in; a snapshot type of another kind
// brings an overload of its own.
std::optional<std::string> CheckReceived(const GameState& state);

}  // namespace Velmor::Networking
