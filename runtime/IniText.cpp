/*
 * Parses INI text in one pass into a map of sections, each a map of keys, which Get then searches.
 * While parsing, `open` points to the section that receives the pairs, or is null while pairs are
 * dropped.
 */
#include "runtime/IniText.h"

namespace Velmor {

namespace {

// Returns a view into the same characters, so it is valid only as long as they are.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    auto begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) {
        return {};
    }
    auto end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

}  // namespace

IniText IniText::Parse(std::string_view text) {
    IniText ini;
    std::map<std::string, std::string>* open = nullptr;
    while (!text.empty()) {
        auto newline = text.find('\n');
        std::string_view line = Trim(text.substr(0, newline));
        // A last line without a newline leaves the text empty, which ends the loop.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (line.size() >= 3 && line.front() == '[' && line.back() == ']') {
            std::string name(line.substr(1, line.size() - 2));
            auto [it, added] = ini.sections.try_emplace(name);
            // Map elements do not move, so the pointer outlives later insertions. A second "[a]"
            // sets it to null, so its pairs are dropped, not merged.
            open = added ? &it->second : nullptr;
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 || open == nullptr) {
            continue;
        }
        std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) {
            continue;
        }
        // Only the first "=" splits: "a = b = c" stores "b = c" under "a". "a=" stores an empty
        // text, which Get returns instead of the default.
        open->try_emplace(std::string(key), std::string(Trim(line.substr(equals + 1))));
    }
    return ini;
}

std::string IniText::Get(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const {
    auto s = sections.find(section);
    if (s == sections.end()) {
        return defaultValue;
    }
    auto k = s->second.find(key);
    return k != s->second.end() ? k->second : defaultValue;
}

}  // namespace Velmor
