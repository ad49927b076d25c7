#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace Velmor {

// The INI rules of the local configuration: trimmed lines; "[name]" (3 characters or more) opens a
// section; "key=value" with "=" after the first character; the first key of a section wins; a repeated
// section opens nothing; pairs outside a section and every other line are ignored; names are exact.
class IniText {
public:
    static IniText Parse(std::string_view text);
    std::string Get(const std::string& section, const std::string& key,
                    const std::string& defaultValue) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections;
};

}  // namespace Velmor
