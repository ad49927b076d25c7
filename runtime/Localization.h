#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Velmor {

// One source of the localization table: its languages and, per term, a translation per language.
struct LanguageSource {
    std::vector<std::string> Languages;
    std::map<std::string, std::vector<std::string>> Terms;
};

class LocalizationManager {
public:
    static inline std::vector<LanguageSource> Sources;
    static inline std::string CurrentLanguage = "English";

    // The term's translation in the language (the current one when absent); an unknown term is added,
    // without translations, to the first source so it can be filled in; missing texts are empty.
    static std::string GetTranslation(const std::string& key,
                                      const std::optional<std::string>& language = {});
    static void ResetForTests() {
        Sources.clear();
        CurrentLanguage = "English";
    }
};

}  // namespace Velmor
