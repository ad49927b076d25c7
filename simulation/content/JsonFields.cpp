/*
 * Turns JSON text into a tree and converts its nodes to plain values, throwing a ContentError that
 * names the file and the place for anything of the wrong type or range. Callers parse first, check
 * a node with RequireObject or RequireArray, then pull fields out through Read, which joins Find
 * with one of the converters. The object keeps only a reference to the file name, so that string
 * must outlive it.
 */
#include "simulation/content/JsonFields.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace Velmor {

namespace {
// Content is shallow; this keeps hostile input from nesting without bound.
constexpr int MaxDepth = 32;
}  // namespace

nlohmann::json JsonFields::Parse(std::string_view text) const {
    bool tooDeep = false;
    auto limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        // Returning false makes the parser drop the value but not stop, so the flag stays set,
        // refuses everything that follows and tells the code below that the tree is incomplete.
        if (depth > MaxDepth) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    try {
        nlohmann::json root = nlohmann::json::parse(text.begin(), text.end(), limitDepth);
        if (tooDeep) {
            Fail("", "nested deeper than " + std::to_string(MaxDepth) + " levels");
        }
        return root;
    } catch (const nlohmann::json::exception& e) {
        throw ContentError(fileName + ": malformed JSON: " + e.what());
    }
}

// An empty path means the document itself and is left out. With the path Clips[2].In the message
// reads as file name, then Clips[2].In, then the problem, parted by colons.
void JsonFields::Fail(const std::string& path, std::string_view what) const {
    throw ContentError(fileName + ": " + (path.empty() ? std::string() : path + ": ") + std::string(what));
}

const nlohmann::json* JsonFields::Find(const nlohmann::json& object, const char* key,
                                       const std::string&) const {
    // On a node that is not an object, find gives end(), so a wrong type would look like an absent
    // key; that is why callers check with RequireObject first. A key holding null does count as
    // present and is left for the converter to reject.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void JsonFields::RequireObject(const nlohmann::json& node, const std::string& path) const {
    if (!node.is_object()) {
        Fail(path, std::string("expected an object, found ") + node.type_name());
    }
}

void JsonFields::RequireArray(const nlohmann::json& node, const std::string& path) const {
    if (!node.is_array()) {
        Fail(path, std::string("expected an array, found ") + node.type_name());
    }
}

std::int32_t JsonFields::Int(const nlohmann::json& node, const std::string& path) const {
    // Both 32-bit limits are exact as doubles, so the comparisons below lose nothing at the edges.
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // The parser stores whole numbers without a minus sign as unsigned and negative ones as
    // signed, so each kind is fetched in its own type before its range is checked.
    if (node.is_number_integer() && !node.is_number_unsigned()) {
        const std::int64_t value = node.get<std::int64_t>();
        if (value >= low && value <= high) {
            return static_cast<std::int32_t>(value);
        }
    } else if (node.is_number_unsigned()) {
        const std::uint64_t value = node.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(high)) {
            return static_cast<std::int32_t>(value);
        }
    } else if (node.is_number_float()) {
        const double value = node.get<double>();
        // A whole number written as a fraction is accepted: 3.0 gives 3. 2.5 is refused as no
        // integer, while 3e9 is whole but too large and drops to the range error at the end.
        if (std::trunc(value) == value && value >= low && value <= high) {
            return static_cast<std::int32_t>(value);
        }
        if (std::trunc(value) != value) {
            Fail(path, "expected an integer");
        }
    } else {
        Fail(path, std::string("expected an integer, found ") + node.type_name());
    }
    Fail(path, "integer out of range");
}

float JsonFields::Float(const nlohmann::json& node, const std::string& path) const {
    if (!node.is_number()) {
        Fail(path, std::string("expected a number, found ") + node.type_name());
    }
    // The check follows the narrowing because a number such as 1e39 is finite as a double but not
    // as a float.
    const float value = static_cast<float>(node.get<double>());
    if (!std::isfinite(value)) {
        Fail(path, "number out of range");
    }
    return value;
}

bool JsonFields::Bool(const nlohmann::json& node, const std::string& path) const {
    if (!node.is_boolean()) {
        Fail(path, std::string("expected true or false, found ") + node.type_name());
    }
    return node.get<bool>();
}

std::string JsonFields::String(const nlohmann::json& node, const std::string& path) const {
    if (!node.is_string()) {
        Fail(path, std::string("expected a string, found ") + node.type_name());
    }
    return node.get<std::string>();
}

btVector3 JsonFields::Vector(const nlohmann::json& node, const std::string& path) const {
    RequireObject(node, path);
    // An axis without a key stays 0, so an empty object is the zero vector.
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    const char* keys[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        Read(node, keys[i], path, xyz[i],
             [this](const nlohmann::json& n, const std::string& p) { return Float(n, p); });
    }
    return btVector3(xyz[0], xyz[1], xyz[2]);
}

btQuaternion JsonFields::Quaternion(const nlohmann::json& node, const std::string& path) const {
    RequireObject(node, path);
    // Missing components stay 0, so an object with only W set to 1 is the identity rotation. The
    // values are passed on as written, without normalising.
    float xyzw[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* keys[4] = {"X", "Y", "Z", "W"};
    for (int i = 0; i < 4; ++i) {
        Read(node, keys[i], path, xyzw[i],
             [this](const nlohmann::json& n, const std::string& p) { return Float(n, p); });
    }
    // A zero quaternion (all keys absent) is no rotation at all and would collapse volumes.
    if (xyzw[0] == 0.0f && xyzw[1] == 0.0f && xyzw[2] == 0.0f && xyzw[3] == 0.0f) {
        Fail(path, "zero rotation");
    }
    return btQuaternion(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

}  // namespace Velmor
