/*
 * Signs request bytes with HMAC-SHA1. The two-argument Sign fetches the configured key and passes
 * it to the three-argument one, which does the work and can be given a key directly.
 */
#include "backend/NetworkingUtils.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>
#include <vector>

#include "runtime/LocalConfig.h"

namespace Velmor {

std::string NetworkingUtils::SigningKey() {
    return LocalConfig::Instance().Get("server", "signingkey", "");
}

std::string NetworkingUtils::Sign(std::span<const std::uint8_t> data,
                                  std::span<const std::uint8_t> tokenBytes) {
    // The local string owns the key bytes that the span points to, so it has to stay alive through
    // the call.
    const std::string key = SigningKey();
    return Sign(std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()), data, tokenBytes);
}

std::string NetworkingUtils::Sign(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                                  std::span<const std::uint8_t> tokenBytes) {
    // HMAC takes one buffer, so both parts are copied into it; data must come first, as the order
    // changes the digest.
    std::vector<std::uint8_t> message(data.begin(), data.end());
    message.insert(message.end(), tokenBytes.begin(), tokenBytes.end());
    // OpenSSL wants real pointers even for empty inputs.
    static const std::uint8_t none = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha1(), key.empty() ? &none : key.data(), static_cast<int>(key.size()),
             message.empty() ? &none : message.data(), message.size(), digest, &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA1 failed");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, and a leading zero is kept: 0x0a becomes "0a".
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0f];
    }
    return hex;
}

}  // namespace Velmor
