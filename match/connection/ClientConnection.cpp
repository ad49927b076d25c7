#include "match/connection/ClientConnection.h"

namespace Velmor::Networking {

// The one connection the match plays over, compiled once here.
template class ClientConnection<GameInput, GameState>;

}  // namespace Velmor::Networking
