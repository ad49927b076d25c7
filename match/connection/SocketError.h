#pragma once

#include <stdexcept>
#include <string>

namespace Velmor::Networking {

// A call on a socket failed; Code is the system's error number.
class SocketError : public std::runtime_error {
public:
    SocketError(const std::string& what, int code);
    int Code;
};

}  // namespace Velmor::Networking
