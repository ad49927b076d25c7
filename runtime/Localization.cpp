/*
 * Looks a term up source by source; the first source that has it decides, even when its text is
 * missing.
 */
#include "runtime/Localization.h"

#include <algorithm>

namespace Velmor {

std::string LocalizationManager::GetTranslation(const std::string& key,
                                                const std::optional<std::string>& language) {
    const std::string& wanted = language ? *language : CurrentLanguage;
    for (const auto& source : Sources) {
        auto term = source.Terms.find(key);
        if (term == source.Terms.end()) {
            continue;
        }
        // An unknown language gives the index past the end: with two languages and two
        // translations that is 2, so the result is empty.
        auto index =
            std::find(source.Languages.begin(), source.Languages.end(), wanted) - source.Languages.begin();
        auto position = static_cast<std::size_t>(index);
        return position < term->second.size() ? term->second[position] : std::string();
    }
    if (!Sources.empty()) {
        Sources.front().Terms.try_emplace(key);
    }
    return {};
}

}  // namespace Velmor
