/*
 * Classifies URLs by their text alone, without resolving any name. IsHttpUrl tests the scheme,
 * while IsPlainHttpToRemoteHost cuts the host out of an http URL and compares it with the loopback
 * forms. A host that matches none of them, an empty or malformed one included, counts as remote.
 */
#include "backend/UrlSafety.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Velmor {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Four decimal parts of 0 to 255, the first 127.
bool IsLoopbackIpv4(std::string_view host) {
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        // find gives npos at the last part, so min ends it at the text's end; start then becomes
        // size + 1 and stops the loop. After a trailing dot start equals size, and the empty part
        // is refused.
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string_view part = host.substr(start, end - start);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
            return false;
        }
        // At most three digits get here, so stoi can neither throw nor overflow.
        const int value = std::stoi(std::string(part));
        if (value > 255 || (parts == 0 && value != 127)) {
            return false;
        }
        ++parts;
        start = end + 1;
    }
    // Short forms fail: "127.1" has two parts and so is not taken as loopback.
    return parts == 4;
}

bool HasScheme(std::string_view url, std::string_view scheme) {
    // The strict size test refuses a bare scheme with nothing after it.
    return url.size() > scheme.size() && Lower(url.substr(0, scheme.size())) == scheme;
}

}  // namespace

bool IsHttpUrl(std::string_view url) {
    return HasScheme(url, "http://") || HasScheme(url, "https://");
}

bool IsPlainHttpToRemoteHost(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (url.size() < scheme.size() || Lower(url.substr(0, scheme.size())) != scheme) {
        return false;
    }
    std::string_view authority = url.substr(scheme.size());
    authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
    // Credentials before "@" are not the host.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        // Colons inside brackets belong to the address, so "[::1]:8080" gives "::1". Without a
        // closing bracket the whole text stays and matches no loopback form.
        host = close == std::string_view::npos ? authority : authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, std::min(authority.find(':'), authority.size()));
    }
    const std::string name = Lower(host);
    return !(name == "localhost" || name == "::1" || IsLoopbackIpv4(name));
}

}  // namespace Velmor
