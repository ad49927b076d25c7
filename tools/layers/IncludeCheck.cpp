/*
 * Checks that the #include lines of a source tree keep to the layer rules of their folders.
 * CheckTree gathers the sources, reads each one and passes its text to CheckFile under a path
 * relative to the root. CheckFile extracts the includes with ReadIncludes and uses RuleFor on both
 * the file and each included path, then compares the two rules. The work is done on text alone,
 * without preprocessing, so an include inside an inactive #if counts too. The rules are set by the
 * constructor and only read afterwards.
 */
#include "tools/layers/IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Velmor::Tools {

namespace {

bool IsSource(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".cc";
}

// Folders of the tree that hold no sources of the project: build output, version control, editor
// caches.
bool Skipped(const std::filesystem::path& folder) {
    const std::string name = folder.filename().string();
    // "build" is matched as a prefix, so folders such as build-debug are skipped too.
    return name.empty() || name.front() == '.' || name.starts_with("build");
}

// "# include <x>" with the comments already blanked out.
bool ParseInclude(std::string_view line, IncludeLine& out) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '#') {
        return false;
    }
    at = line.find_first_not_of(" \t", at + 1);
    constexpr std::string_view keyword = "include";
    // Only the start of the word is compared. "#include_next <x>" gets past this test but fails
    // the next one, because '_' is neither a quote nor an angle bracket.
    if (at == std::string_view::npos || line.substr(at, keyword.size()) != keyword) {
        return false;
    }
    at = line.find_first_not_of(" \t", at + keyword.size());
    if (at == std::string_view::npos || (line[at] != '"' && line[at] != '<')) {
        return false;
    }
    const char close = line[at] == '"' ? '"' : '>';
    const std::size_t end = line.find(close, at + 1);
    if (end == std::string_view::npos) {
        return false;
    }
    // `out` is written only once the whole line has matched; a false return leaves it as it was.
    // For "# include <x>" the brackets stand at 10 and 12, so one character is taken from 11.
    out.Angled = close == '>';
    out.Path = std::string(line.substr(at + 1, end - at - 1));
    return true;
}

}  // namespace

std::string LayerViolation::Text() const {
    return File + ":" + std::to_string(Line) + ": includes \"" + Include + "\": " + Why;
}

IncludeCheck::IncludeCheck(std::vector<LayerRule> rulesIn) : rules(std::move(rulesIn)) {}

std::vector<IncludeLine> IncludeCheck::ReadIncludes(std::string_view text) {
    std::vector<IncludeLine> found;
    bool inBlockComment = false;
    int number = 0;
    std::size_t start = 0;
    // The <= lets the last line be read when no newline follows it. There `end` is the text's
    // size, so `start` moves one past it and the loop stops. After a final newline this gives one
    // extra empty line, which matches nothing.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++number;
        // Blank out comments, so neither a commented-out include nor one in a block counts.
        std::string line(text.substr(start, end - start));
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (inBlockComment) {
                if (line.compare(i, 2, "*/") == 0) {
                    inBlockComment = false;
                    line[i] = line[i + 1] = ' ';
                    ++i;
                } else {
                    line[i] = ' ';
                }
            } else if (line.compare(i, 2, "/*") == 0) {
                inBlockComment = true;
                line[i] = line[i + 1] = ' ';
                ++i;
            } else if (line.compare(i, 2, "//") == 0) {
                // Cutting the line here also ends the loop, as i now equals the size.
                line.resize(i);
            }
        }
        IncludeLine include;
        if (ParseInclude(line, include)) {
            include.Line = number;
            found.push_back(std::move(include));
        }
        start = end + 1;
    }
    return found;
}

// The longest matching folder wins: with rules for "a/" and "a/b/", the file "a/b/c.h" gets the
// second. The match is on plain characters, so a folder needs its closing '/' to keep "a" from
// matching "ab/c.h". The pointer refers into `rules` and lives as long as this object.
const LayerRule* IncludeCheck::RuleFor(std::string_view file) const {
    const LayerRule* best = nullptr;
    for (const LayerRule& rule : rules) {
        if (file.starts_with(rule.Folder) && (best == nullptr || rule.Folder.size() > best->Folder.size())) {
            best = &rule;
        }
    }
    return best;
}

std::vector<LayerViolation> IncludeCheck::CheckFile(const std::string& file, std::string_view text) const {
    std::vector<LayerViolation> violations;
    const LayerRule* own = RuleFor(file);
    const std::vector<IncludeLine> includes = ReadIncludes(text);
    if (own == nullptr) {
        violations.push_back({file, 1, includes.empty() ? std::string() : includes.front().Path,
                              "the folder belongs to no layer; give it a rule"});
        return violations;
    }
    for (const IncludeLine& include : includes) {
        if (const LayerRule* used = RuleFor(include.Path)) {
            // A layer may include itself without listing itself. Uses is compared with the whole
            // folder name, so allowing "a/" does not allow a nested "a/b/" that has its own rule.
            const bool allowed =
                used == own || std::find(own->Uses.begin(), own->Uses.end(), used->Folder) != own->Uses.end();
            if (!allowed) {
                violations.push_back(
                    {file, include.Line, include.Path, own->Folder + " may not use " + used->Folder});
            }
        } else if (include.Angled && own->Pure && LayerRules::ImpureHeader(include.Path)) {
            // Reached only for an angled include that no rule covers, as with system headers.
            violations.push_back({file, include.Line, include.Path,
                                  own->Folder + " is pure: no file-system, thread, network, window or media "
                                                "header"});
        }
    }
    return violations;
}

std::vector<LayerViolation> IncludeCheck::CheckTree(const std::filesystem::path& root,
                                                    std::size_t* filesChecked) const {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory() && Skipped(it->path())) {
            // Keeps the next increment from descending into the folder.
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && IsSource(it->path())) {
            files.push_back(it->path());
        }
    }
    // A failed walk ends the loop early, and the partial list must not pass for a full check.
    if (error) {
        throw std::filesystem::filesystem_error("cannot read the source tree", root, error);
    }
    // Directory iteration has no specified order; sorting makes the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
    std::vector<LayerViolation> violations;
    for (const std::filesystem::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Tests `in`, not `text`: inserting an empty file's buffer sets the fail bit on `text`,
        // yet an empty source is valid. A file that could not be opened is caught here.
        if (!in) {
            throw std::filesystem::filesystem_error("cannot read", path,
                                                    std::make_error_code(std::errc::io_error));
        }
        // generic_string() gives '/' on every platform, the form the rules are matched in: root
        // "src" and "src/tools/a.cpp" give "tools/a.cpp".
        auto found = CheckFile(path.lexically_relative(root).generic_string(), text.str());
        violations.insert(violations.end(), found.begin(), found.end());
    }
    // Optional for the caller, and written only after every file was read. A 0 shows that an empty
    // result came from finding no sources.
    if (filesChecked != nullptr) {
        *filesChecked = files.size();
    }
    return violations;
}

}  // namespace Velmor::Tools
