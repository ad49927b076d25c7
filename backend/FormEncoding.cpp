/*
 * Percent-encodes text byte by byte and joins the encoded pairs, so an "&" or "=" inside a name or
 * value cannot pass for a separator.
 */
#include "backend/FormEncoding.h"

namespace Velmor {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string EscapeData(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char byte : text) {
        // A plain char may be signed, and a byte such as 0xC3 would then give a negative index
        // into digits.
        const auto c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c)) {
            escaped += byte;
        } else {
            escaped += '%';
            escaped += digits[c >> 4];
            escaped += digits[c & 0x0f];
        }
    }
    return escaped;
}

std::string EncodeForm(const Engine::FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Even an empty name and value leave "=" behind, so the body is empty only before the
        // first pair.
        if (!body.empty()) {
            body += '&';
        }
        body += EscapeData(name);
        body += '=';
        body += EscapeData(value);
    }
    return body;
}

}  // namespace Velmor
