#pragma once

#include "backend/ServerEnvironment.h"

namespace Velmor {

// The environment the local configuration describes (section "server"), read at every access:
// "apiurl" and "adminurl" (the developer machine's endpoints when missing, with a warning) and
// "stub" (local only when exactly "true").
class ConfigServerEnvironment final : public ServerEnvironment {
public:
    ConfigServerEnvironment() : ServerEnvironment(std::string()) {}

    std::string ApiUrl() const override;
    std::string AdminUrl() const override;
    bool Stub() const override;

private:
    std::string Setting(const char* key, std::string_view fallback, bool& warned) const;

    mutable bool warnedApiUrl = false;
    mutable bool warnedAdminUrl = false;
};

}  // namespace Velmor
