#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/layers/LayerRules.h"

namespace Velmor::Tools {

struct IncludeLine {
    int Line = 0;
    std::string Path;
    // <...> rather than "...".
    bool Angled = false;
};

struct LayerViolation {
    // Relative to the source root, with '/' between folders.
    std::string File;
    int Line = 0;
    std::string Include;
    std::string Why;

    // "file:line: includes \"path\": why", the form compilers use, so editors jump to it.
    std::string Text() const;
};

// Reads every source's includes and names each one its folder's layer may not use.
class IncludeCheck {
public:
    explicit IncludeCheck(std::vector<LayerRule> rules);

    // The #include lines of a source text, outside comments.
    static std::vector<IncludeLine> ReadIncludes(std::string_view text);

    // The rule of the folder `file` lies in (relative, '/'-separated); nullptr when none has one.
    const LayerRule* RuleFor(std::string_view file) const;
    std::vector<LayerViolation> CheckFile(const std::string& file, std::string_view text) const;
    // Every C++ source under `root`, build and hidden folders left out, in path order.
    std::vector<LayerViolation> CheckTree(const std::filesystem::path& root,
                                          std::size_t* filesChecked = nullptr) const;

private:
    std::vector<LayerRule> rules;
};

}  // namespace Velmor::Tools
