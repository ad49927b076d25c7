/*
 * Turns JSON text into a document and then into checked C++ values, throwing a ContentError at the
 * first problem. Parse feeds nlohmann's SAX events through DepthLimitedDom, which builds the tree
 * and stops at too deep nesting. The value readers then take a node and its JsonPath, check the
 * node's type and, for numbers, its range, and report through Fail, which writes the path out.
 * Vector and Quaternion read their components through the header's Read, so an absent component
 * stays 0.
 */
#include "simulation/contentfiles/JsonFields.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace Velmor {

const JsonPath& JsonPath::Root() {
    static const JsonPath root;
    return root;
}

// Recurses to the root and appends on the way back. Root, key Clips, index 0 and key Transform
// grow as "", "Clips", "Clips[0]", "Clips[0].Transform"; an index straight under the root gives
// "[0]".
std::string JsonPath::ToString() const {
    if (IsRoot()) {
        return std::string();
    }
    std::string out = parent->ToString();
    if (index != NoIndex) {
        return out + "[" + std::to_string(index) + "]";
    }
    return out.empty() ? std::string(key) : out + "." + std::string(key);
}

namespace {
// Content is shallow; this keeps hostile input from nesting without bound.
constexpr int MaxDepth = 32;
}  // namespace

namespace {

// Builds the document as the plain parser does, but refuses containers nested more than
// MaxDepth deep. (The parser's own callback form does the same but is much slower.)
class DepthLimitedDom {
public:
    using json = nlohmann::json;
    explicit DepthLimitedDom(json& root) : dom(root, true) {}

    bool null() { return dom.null(); }
    bool boolean(bool value) { return dom.boolean(value); }
    bool number_integer(json::number_integer_t value) { return dom.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return dom.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        return dom.number_float(value, text);
    }
    bool string(json::string_t& value) { return dom.string(value); }
    bool binary(json::binary_t& value) { return dom.binary(value); }
    bool start_object(std::size_t size) { return Enter() && dom.start_object(size); }
    bool key(json::string_t& value) { return dom.key(value); }
    bool end_object() {
        // Runs only for a container that Enter let in, so the count stays balanced.
        --depth;
        return dom.end_object();
    }
    bool start_array(std::size_t size) { return Enter() && dom.start_array(size); }
    bool end_array() {
        --depth;
        return dom.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        return dom.parse_error(position, token, error);
    }

    bool TooDeep() const { return tooDeep; }

private:
    // `depth` counts the containers around the one being opened; the root has none.
    bool Enter() {
        // With 32 containers around it a new one still opens (32 > 32 is false) and depth becomes
        // 33; one nested inside that is refused. Returning false makes the parser stop, and
        // tooDeep records why, as this way out raises no exception.
        if (depth > MaxDepth) {
            tooDeep = true;
            return false;
        }
        ++depth;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom;
    int depth = 0;
    bool tooDeep = false;
};

}  // namespace

nlohmann::json JsonFields::Parse(std::string_view text) const {
    nlohmann::json root;
    DepthLimitedDom builder(root);
    try {
        nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& e) {
        throw ContentError(fileName + ": malformed JSON: " + e.what());
    }
    // A refused container ends sax_parse without an exception and leaves root half built, so this
    // check must come before root is returned.
    if (builder.TooDeep()) {
        Fail(JsonPath::Root(), "nested deeper than " + std::to_string(MaxDepth) + " levels");
    }
    return root;
}

void JsonFields::Fail(const JsonPath& path, std::string_view what) const {
    throw ContentError(fileName + ": " + (path.IsRoot() ? std::string() : path.ToString() + ": ") +
                       std::string(what));
}

// The result points into object and lives no longer than it. A key holding null is found, not
// absent, so the typed readers reject it. On a node that is not an object, find yields end(),
// which looks like an absent key; hence the RequireObject calls in Vector and Quaternion.
const nlohmann::json* JsonFields::Find(const nlohmann::json& object, const char* key, const JsonPath&) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const nlohmann::json& JsonFields::Require(const nlohmann::json& object, const char* key,
                                          const JsonPath& path) const {
    const nlohmann::json* found = Find(object, key, path);
    if (found == nullptr) {
        Fail(path, std::string(key) + " is missing");
    }
    return *found;
}

void JsonFields::RequireObject(const nlohmann::json& node, const JsonPath& path) const {
    if (!node.is_object()) {
        Fail(path, std::string("expected an object, found ") + node.type_name());
    }
}

void JsonFields::RequireArray(const nlohmann::json& node, const JsonPath& path) const {
    if (!node.is_array()) {
        Fail(path, std::string("expected an array, found ") + node.type_name());
    }
}

std::int32_t JsonFields::Int(const nlohmann::json& node, const JsonPath& path) const {
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // nlohmann's is_number_integer also holds for unsigned values, and its parser stores 7 as
    // unsigned and -7 as signed. Unsigned gets its own branch because a value above the int64
    // range would turn negative here.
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
        // Whole floats pass, so 3.0 reads as 3, while 3.5 is "expected an integer" and 1e10 falls
        // through to "integer out of range". The range is tested before the cast, which is
        // undefined for a double that does not fit.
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

float JsonFields::Float(const nlohmann::json& node, const JsonPath& path) const {
    if (!node.is_number()) {
        Fail(path, std::string("expected a number, found ") + node.type_name());
    }
    // The finite check has to follow the narrowing: 1e39 is a finite double but too large for a
    // float.
    const float value = static_cast<float>(node.get<double>());
    if (!std::isfinite(value)) {
        Fail(path, "number out of range");
    }
    return value;
}

bool JsonFields::Bool(const nlohmann::json& node, const JsonPath& path) const {
    if (!node.is_boolean()) {
        Fail(path, std::string("expected true or false, found ") + node.type_name());
    }
    return node.get<bool>();
}

std::string JsonFields::String(const nlohmann::json& node, const JsonPath& path) const {
    if (!node.is_string()) {
        Fail(path, std::string("expected a string, found ") + node.type_name());
    }
    return node.get<std::string>();
}

btVector3 JsonFields::Vector(const nlohmann::json& node, const JsonPath& path) const {
    RequireObject(node, path);
    // Absent components stay 0: {"Y": 2} reads as (0, 2, 0).
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    const char* keys[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        Read(node, keys[i], path, xyz[i],
             [this](const nlohmann::json& n, const JsonPath& p) { return Float(n, p); });
    }
    return btVector3(xyz[0], xyz[1], xyz[2]);
}

btQuaternion JsonFields::Quaternion(const nlohmann::json& node, const JsonPath& path) const {
    RequireObject(node, path);
    // W defaults to 0 as well, not 1, so {} is rejected below and an identity rotation needs "W":
    // 1 in the file. The components are passed on as read, without normalising.
    float xyzw[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* keys[4] = {"X", "Y", "Z", "W"};
    for (int i = 0; i < 4; ++i) {
        Read(node, keys[i], path, xyzw[i],
             [this](const nlohmann::json& n, const JsonPath& p) { return Float(n, p); });
    }
    // A zero quaternion (all keys absent) is no rotation at all and would collapse volumes.
    if (xyzw[0] == 0.0f && xyzw[1] == 0.0f && xyzw[2] == 0.0f && xyzw[3] == 0.0f) {
        Fail(path, "zero rotation");
    }
    return btQuaternion(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

}  // namespace Velmor
