#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/IniText.h"

namespace Velmor {

// The local configuration, read once per run from the text resource "config" (or "config-default").
class LocalConfig {
public:
    using TextLoader = std::function<std::optional<std::string>(std::string_view name)>;

    static LocalConfig& Instance();
    std::string Get(const std::string& section, const std::string& key,
                    const std::string& defaultValue) const {
        return ini.Get(section, key, defaultValue);
    }

    // Where the resources come from; by default the current host's resources.
    static void SetTextLoader(TextLoader loader);
    static void ResetForTests();

private:
    IniText ini;
};

}  // namespace Velmor
