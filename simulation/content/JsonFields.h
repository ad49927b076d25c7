#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>
#include <nlohmann/json_fwd.hpp>

#include "core/EnumNames.h"
#include "simulation/content/ContentError.h"

namespace Velmor {

// Strict reading of content JSON: a key that is absent keeps the field's default, a key of
// the wrong type is a ContentError naming the file and the key's path.
class JsonFields {
public:
    JsonFields(const std::string& fileName) : fileName(fileName) {}

    // Parses the text; malformed or too deeply nested input is a ContentError.
    nlohmann::json Parse(std::string_view text) const;

    [[noreturn]] void Fail(const std::string& path, std::string_view what) const;

    const nlohmann::json* Find(const nlohmann::json& object, const char* key, const std::string& path) const;
    void RequireObject(const nlohmann::json& node, const std::string& path) const;
    void RequireArray(const nlohmann::json& node, const std::string& path) const;

    std::int32_t Int(const nlohmann::json& node, const std::string& path) const;
    float Float(const nlohmann::json& node, const std::string& path) const;
    bool Bool(const nlohmann::json& node, const std::string& path) const;
    std::string String(const nlohmann::json& node, const std::string& path) const;
    btVector3 Vector(const nlohmann::json& node, const std::string& path) const;
    btQuaternion Quaternion(const nlohmann::json& node, const std::string& path) const;

    // An enumeration is its number; numbers outside the enumeration are rejected.
    template <typename E>
    E Enum(const nlohmann::json& node, const std::string& path) const {
        const std::int32_t value = Int(node, path);
        if (!IsDefined<E>(value)) {
            Fail(path, "enumeration number " + std::to_string(value) + " is out of range");
        }
        return static_cast<E>(value);
    }

    // Reads the key into the field when present.
    template <typename T, typename Reader>
    void Read(const nlohmann::json& object, const char* key, const std::string& path, T& field,
              Reader reader) const {
        if (const nlohmann::json* node = Find(object, key, path)) {
            field = reader(*node, Child(path, key));
        }
    }

    static std::string Child(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    static std::string Index(const std::string& path, std::size_t index) {
        return path + "[" + std::to_string(index) + "]";
    }

    const std::string& FileName() const { return fileName; }

private:
    const std::string& fileName;
};

}  // namespace Velmor
