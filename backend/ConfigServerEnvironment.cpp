/*
 * Looks up the back-end addresses in the local configuration on each call, so a changed value
 * counts from the next call on, and falls back to the developer machine's addresses.
 */
#include "backend/ConfigServerEnvironment.h"

#include "engine/Logger.h"
#include "runtime/LocalConfig.h"

namespace Velmor {

// The caller passes the flag that belongs to its key, so each missing address is warned about once
// per object, however often it is read.
std::string ConfigServerEnvironment::Setting(const char* key, std::string_view fallback, bool& warned) const {
    // An absent key reads as empty text: a configured empty value is as good as none.
    std::string value = LocalConfig::Instance().Get("server", key, "");
    if (!value.empty()) {
        return value;
    }
    if (!warned) {
        warned = true;
        Engine::Logger::Warning(std::string("The local configuration has no \"") + key +
                                "\" in section \"server\"; using " + std::string(fallback));
    }
    return std::string(fallback);
}

std::string ConfigServerEnvironment::ApiUrl() const {
    return Setting("apiurl", LocalhostApiUrl, warnedApiUrl);
}

std::string ConfigServerEnvironment::AdminUrl() const {
    return Setting("adminurl", LocalhostAdminUrl, warnedAdminUrl);
}

bool ConfigServerEnvironment::Stub() const {
    return LocalConfig::Instance().Get("server", "stub", "false") == "true";
}

}  // namespace Velmor
