#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>
#include <nlohmann/json_fwd.hpp>

#include "core/EnumNames.h"
#include "simulation/content/ContentError.h"

namespace Velmor {

// Where a value sits in a content file, as a chain of keys and indexes that lives on the
// reader's stack. It is written out only when an error names it, so reading builds no strings.
class JsonPath {
public:
    static const JsonPath& Root();

    // The child paths point at this one: they must not outlive it.
    JsonPath Child(std::string_view key) const { return JsonPath(this, key, NoIndex); }
    JsonPath Index(std::size_t index) const { return JsonPath(this, {}, index); }

    bool IsRoot() const { return parent == nullptr; }
    // "Clips[0].Transform", "" for the root.
    std::string ToString() const;

private:
    static constexpr std::size_t NoIndex = static_cast<std::size_t>(-1);
    JsonPath() = default;
    JsonPath(const JsonPath* parent, std::string_view key, std::size_t index)
        : parent(parent), key(key), index(index) {}

    const JsonPath* parent = nullptr;
    std::string_view key;
    std::size_t index = NoIndex;
};

// Strict reading of content JSON: a key that is absent keeps the field's default, a key of
// the wrong type is a ContentError naming the file and the key's path.
class JsonFields {
public:
    explicit JsonFields(std::string fileName) : fileName(std::move(fileName)) {}

    // Parses the text; malformed or too deeply nested input is a ContentError.
    nlohmann::json Parse(std::string_view text) const;

    [[noreturn]] void Fail(const JsonPath& path, std::string_view what) const;

    const nlohmann::json* Find(const nlohmann::json& object, const char* key, const JsonPath& path) const;
    // The key's value; an absent key is a ContentError "<key> is missing".
    const nlohmann::json& Require(const nlohmann::json& object, const char* key, const JsonPath& path) const;
    void RequireObject(const nlohmann::json& node, const JsonPath& path) const;
    void RequireArray(const nlohmann::json& node, const JsonPath& path) const;

    std::int32_t Int(const nlohmann::json& node, const JsonPath& path) const;
    float Float(const nlohmann::json& node, const JsonPath& path) const;
    bool Bool(const nlohmann::json& node, const JsonPath& path) const;
    std::string String(const nlohmann::json& node, const JsonPath& path) const;
    btVector3 Vector(const nlohmann::json& node, const JsonPath& path) const;
    btQuaternion Quaternion(const nlohmann::json& node, const JsonPath& path) const;

    // An enumeration is its number; numbers outside the enumeration are rejected.
    template <typename E>
    E Enum(const nlohmann::json& node, const JsonPath& path) const {
        const std::int32_t value = Int(node, path);
        if (!IsDefined<E>(value)) {
            Fail(path, "enumeration number " + std::to_string(value) + " is out of range");
        }
        return static_cast<E>(value);
    }

    // Reads the key into the field when present.
    template <typename T, typename Reader>
    void Read(const nlohmann::json& object, const char* key, const JsonPath& path, T& field,
              Reader reader) const {
        if (const nlohmann::json* node = Find(object, key, path)) {
            field = reader(*node, path.Child(key));
        }
    }

    const std::string& FileName() const { return fileName; }

private:
    std::string fileName;
};

}  // namespace Velmor
