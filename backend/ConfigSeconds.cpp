/*
 * Reads a timing setting as text and takes it only when the whole text is a positive number that
 * fits a long.
 */
#include "backend/ConfigSeconds.h"

#include <charconv>

#include "engine/Logger.h"
#include "runtime/LocalConfig.h"

namespace Velmor {

long ServerSecondsSetting(const std::string& key, long defaultSeconds) {
    const std::string text = LocalConfig::Instance().Get("server", key, "");
    if (text.empty()) {
        return defaultSeconds;
    }
    long seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Parsing stops at the first unusable character, so the end check rejects "30s" and "2.5"; "
    // 30" and overflowing digits fail with an error.
    if (error != std::errc() || end != text.data() + text.size() || seconds <= 0) {
        Engine::Logger::Warning("The local configuration's \"" + key + "\" in section \"server\" is \"" +
                                text + "\", not a whole number of seconds above 0; using " +
                                std::to_string(defaultSeconds));
        return defaultSeconds;
    }
    return seconds;
}

}  // namespace Velmor
