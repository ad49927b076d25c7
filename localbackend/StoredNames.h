#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/EnumNames.h"
#include "core/ExtendString.h"
#include "localbackend/SqlRows.h"

namespace Velmor {

// Enumeration values in the database: kinds, rarities, currencies and weapons by their member name in
// lower case ("wood", "gems", "common", "axe"); reading upper-cases the first letter and takes the
// member of exactly that name.
template <typename E>
std::string StoredName(E value) {
    std::string name(EnumName(value));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

template <typename E>
std::optional<E> ParseStoredName(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return ParseEnum<E>(ExtendString::ToCamelCase(text));
}

// The column's stored name as a member; BadRowError when it names none.
template <typename E>
E ReadStoredName(const SqlRow& row, std::string_view column) {
    const std::string text = row.Text(column);
    if (const auto value = ParseStoredName<E>(text)) {
        return *value;
    }
    throw BadRowError("column " + std::string(column) + ": \"" + text + "\" names no member");
}

}  // namespace Velmor
