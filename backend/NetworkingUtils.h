#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Velmor {

// The request signature the remote back end checks on every request.
class NetworkingUtils {
public:
    // The key shared with the back end: "signingkey" in section "server" of the local configuration
    // (the shipped configuration holds it); empty when the configuration has none.
    static std::string SigningKey();

    // HMAC-SHA1 of data followed by tokenBytes, keyed with the signing key's bytes, as 40 lower-case
    // hexadecimal digits.
    static std::string Sign(std::span<const std::uint8_t> data, std::span<const std::uint8_t> tokenBytes);
    static std::string Sign(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                            std::span<const std::uint8_t> tokenBytes);
};

}  // namespace Velmor
