#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/DateTime.h"
#include "core/EnumNames.h"
#include "records/RecordError.h"

namespace Velmor {

// A read-only view of one value of a parsed back-end reply, with the lenient conversions the
// records share: a missing key is an empty node, numbers may come as text, every conversion
// has a defined result. The strict reads (number text, boolean text, date-time text) raise
// RecordError instead. The document must outlive every node taken from it.
class JsonNode {
public:
    // Nesting below this depth is refused: records build nested records from nested objects,
    // and a hostile reply must not exhaust the stack.
    static constexpr int MaxDepth = 64;

    JsonNode() = default;
    explicit JsonNode(const nlohmann::json& value) : value(&value) {}

    // Throws RecordError for text that is not JSON.
    static std::shared_ptr<const nlohmann::json> Parse(std::string_view text);

    // Has a value, JSON null included.
    bool Exists() const { return value != nullptr; }
    // Has a value other than JSON null.
    bool IsPresent() const;
    bool IsArray() const;
    bool IsObject() const;
    bool IsNumber() const;

    JsonNode operator[](std::string_view key) const;
    JsonNode operator[](std::size_t index) const;
    // Elements of an array, 0 for anything else.
    std::size_t Count() const;
    // Member names of an object in document order, none for anything else.
    std::vector<std::string> Keys() const;

    // The value as a number (a JSON number or a string holding one), else 0.
    double AsDouble() const;
    // AsDouble truncated toward zero, saturated to the int32 range; NaN gives 0.
    std::int32_t AsInt() const;
    // AsDouble narrowed, saturated to the finite float range; NaN gives 0.
    float AsFloat() const;
    // The value's text parsed as a decimal integer, else 0.
    std::int64_t AsLong() const;
    // A string's content, a number's or boolean's text; none for null, empty, objects, arrays.
    std::optional<std::string> AsString() const;
    // A JSON boolean's value; otherwise false only for empty text or text spelling false.
    bool AsBool() const;
    // The value written back as JSON text ("" for an empty node).
    std::string JsonText() const;

    // The value must be a JSON number holding a whole number (saturated to int32).
    std::int32_t NumberTextInt() const;
    // The value's text must be "true" or "false" in any letter case.
    bool BoolText() const;
    // The value must be a date-time text; one with a zone is converted to local time.
    DateTime DateTimeText() const;

    // An enumeration sent as its member's exact name; a missing or null key gives the default.
    template <typename E>
    E AsEnum(E defaultValue) const {
        if (!IsPresent()) {
            return defaultValue;
        }
        const auto name = AsString().value_or(std::string());
        const auto parsed = ParseEnum<E>(name);
        if (!parsed) {
            Fail("\"" + name + "\" is no member of the enumeration");
        }
        return *parsed;
    }

    // The key path of this node, for messages.
    const std::string& Path() const { return path; }
    [[noreturn]] void Fail(const std::string& why) const;

private:
    JsonNode(const nlohmann::json* value, std::string path, int depth)
        : value(value), path(std::move(path)), depth(depth) {}
    JsonNode Child(const nlohmann::json* child, std::string childPath) const;

    const nlohmann::json* value = nullptr;
    std::string path;
    int depth = 0;
};

}  // namespace Velmor
