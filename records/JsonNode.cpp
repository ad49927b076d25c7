/*
 * Turns reply text into a JSON document and reads values out of it through nodes, each a pointer
 * into that document plus a key path and a depth. Looking up a key or an index gives a child node
 * even when nothing is there, so a chain of lookups runs to its end and the final conversion
 * settles the result. The lenient conversions fall back to 0, false or no text; the strict ones
 * end in Fail, which puts the path into the RecordError. AsInt and AsFloat build on AsDouble,
 * while AsLong stays in integers to keep every digit.
 */
#include "records/JsonNode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/IsoDateTime.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

std::string_view Trim(std::string_view s) {
    // The cast matters: std::isspace is undefined for negative values, which a plain char holding
    // a UTF-8 byte can have.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads b as far as a extends.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a decimal text that std::from_chars found out of range is too small rather than too
// large: its first significant digit stands for a negative power of ten.
bool BelowRange(std::string_view text) {
    // Finds the power of ten of the first significant digit, then adds the written exponent.
    // "0.00012e-400" has three zeros after the point, so -4 - 400 is negative and the text is too
    // small; "123e400" gives 2 + 400 and is too large.
    std::int64_t integerDigits = 0;
    std::int64_t zerosAfterPoint = 0;
    bool significant = false;
    bool fraction = false;
    std::size_t at = 0;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        const char c = text[at];
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            // Zeros ahead of the first significant digit do not count, later ones do: "0100" has
            // three integer digits.
            if (!fraction && (significant || c != '0')) {
                significant = true;
                ++integerDigits;
            } else if (fraction && !significant) {
                significant = c != '0';
                zerosAfterPoint += significant ? 0 : 1;
            }
        }
    }
    std::int64_t exponent = 0;
    // An 'e' was found with text after it, so digits is not empty and front() is valid.
    if (at + 1 < text.size()) {
        std::string_view digits = text.substr(at + 1);
        const bool negative = digits.front() == '-';
        if (digits.front() == '+' || negative) {
            digits.remove_prefix(1);
        }
        for (const char c : digits) {
            // The cap keeps a very long exponent from overflowing the 64-bit multiplication.
            exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
        }
        exponent = negative ? -exponent : exponent;
    }
    const std::int64_t leading = integerDigits > 0 ? integerDigits - 1 : -(zerosAfterPoint + 1);
    return leading + exponent < 0;
}

// A decimal floating-point text as the back end writes numbers, read the same in every process
// locale (a comma-decimal locale would make "0.5" read 0); hexadecimal is refused. Out of range
// reads as infinity or zero with the text's sign.
std::optional<double> ParseDouble(std::string_view text) {
    text = Trim(text);
    // std::from_chars refuses a leading plus, so one is dropped here; "+-5" keeps its plus and is
    // refused below.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_of("xX") != std::string_view::npos) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be consumed, so "12abc" is refused rather than read as 12. "inf" and
    // "nan" do parse, which is why the narrowing conversions have to deal with both.
    if (end != text.data() + text.size() || error == std::errc::invalid_argument) {
        return std::nullopt;
    }
    // std::from_chars leaves value untouched when out of range, so the result is rebuilt from the
    // text: "1e400" becomes infinity and "-1e-400" becomes negative zero.
    if (error == std::errc::result_out_of_range) {
        const double magnitude = BelowRange(text) ? 0.0 : std::numeric_limits<double>::infinity();
        return text.front() == '-' ? -magnitude : magnitude;
    }
    return value;
}

std::int32_t SaturateInt(double value) {
    // NaN must go first: it fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // Drops the fraction toward zero, then pins to the limits, because casting an out-of-range
    // double is undefined: -2.9 gives -2 and 3e9 gives 2147483647.
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(truncated);
}

}  // namespace

std::shared_ptr<const nlohmann::json> JsonNode::Parse(std::string_view text) {
    // The last argument turns the parser's own exceptions off; bad text comes back as a discarded
    // value, so callers see a RecordError.
    auto document = std::make_shared<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
    if (document->is_discarded()) {
        throw RecordError("reply is not JSON");
    }
    return document;
}

void JsonNode::Fail(const std::string& why) const {
    throw RecordError((path.empty() ? std::string("reply") : path) + ": " + why);
}

JsonNode JsonNode::Child(const nlohmann::json* child, std::string childPath) const {
    // A missing child still gets its path and depth, so a strict read further down can name the
    // key that was not there.
    if (child == nullptr) {
        return JsonNode(nullptr, std::move(childPath), depth + 1);
    }
    // Depth 64 is still accepted and 65 is refused. The temporary node exists so that the message
    // carries the child's path, not the parent's.
    if (depth + 1 > MaxDepth) {
        JsonNode(nullptr, std::move(childPath), depth + 1).Fail("nested too deep");
    }
    return JsonNode(child, std::move(childPath), depth + 1);
}

bool JsonNode::IsPresent() const {
    return value != nullptr && !value->is_null();
}
bool JsonNode::IsArray() const {
    return value != nullptr && value->is_array();
}
bool JsonNode::IsObject() const {
    return value != nullptr && value->is_object();
}
bool JsonNode::IsNumber() const {
    return value != nullptr && value->is_number();
}

JsonNode JsonNode::operator[](std::string_view key) const {
    const nlohmann::json* child = nullptr;
    if (IsObject()) {
        // find is needed because the const operator[] of the library is undefined for an absent
        // key.
        const auto it = value->find(key);
        if (it != value->end()) {
            child = &*it;
        }
    }
    return Child(child, path.empty() ? std::string(key) : path + "." + std::string(key));
}

JsonNode JsonNode::operator[](std::size_t index) const {
    const nlohmann::json* child = nullptr;
    // The bound is checked first, as the const index operator does not check it.
    if (IsArray() && index < value->size()) {
        child = &(*value)[index];
    }
    return Child(child, path + "[" + std::to_string(index) + "]");
}

std::size_t JsonNode::Count() const {
    return IsArray() ? value->size() : 0;
}

std::vector<std::string> JsonNode::Keys() const {
    std::vector<std::string> keys;
    if (IsObject()) {
        for (auto it = value->begin(); it != value->end(); ++it) {
            keys.push_back(it.key());
        }
    }
    return keys;
}

double JsonNode::AsDouble() const {
    if (value == nullptr) {
        return 0;
    }
    if (value->is_number()) {
        return value->get<double>();
    }
    if (value->is_string()) {
        return ParseDouble(value->get_ref<const std::string&>()).value_or(0);
    }
    // Null, booleans, objects and arrays end here; true therefore reads as 0, not 1.
    return 0;
}

std::int32_t JsonNode::AsInt() const {
    return SaturateInt(AsDouble());
}

float JsonNode::AsFloat() const {
    const double v = AsDouble();
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double max = std::numeric_limits<float>::max();
    // Clamping first keeps the cast in range: 1e300 or infinity becomes the largest finite float.
    return static_cast<float>(std::clamp(v, -max, max));
}

std::int64_t JsonNode::AsLong() const {
    if (value == nullptr) {
        return 0;
    }
    // Integers skip the double path, which would turn 9007199254740993 into 9007199254740992.
    if (value->is_number_integer()) {
        // A value above the int64 maximum reads as 0; unlike AsInt, this method does not saturate.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return 0;
        }
        return value->get<std::int64_t>();
    }
    // A fractional number arrives as its text, and the parse stops at the point, so 12.5 and 12.0
    // both give 0.
    const auto text = AsString();
    if (!text) {
        return 0;
    }
    std::string_view s = Trim(*text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), result);
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) {
        return 0;
    }
    return result;
}

std::optional<std::string> JsonNode::AsString() const {
    if (value == nullptr || value->is_null() || value->is_object() || value->is_array()) {
        return std::nullopt;
    }
    // Strings are returned directly because dump() would add quotes and escapes.
    if (value->is_string()) {
        return value->get<std::string>();
    }
    return value->dump();
}

bool JsonNode::AsBool() const {
    if (value == nullptr) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    // Numbers are judged by their text, so 0 becomes "0" and reads true. Null, objects and arrays
    // have no text and read false.
    const auto text = AsString();
    if (!text || text->empty()) {
        return false;
    }
    return !EqualsIgnoreCase(Trim(*text), "false");
}

std::string JsonNode::JsonText() const {
    return value == nullptr ? std::string() : value->dump();
}

std::int32_t JsonNode::NumberTextInt() const {
    if (!IsNumber()) {
        Fail("must be a JSON number");
    }
    if (value->is_number_integer()) {
        // The parser stores non-negative integers as unsigned, so ordinary values take this
        // branch; 3000000000 saturates to 2147483647.
        if (value->is_number_unsigned()) {
            const auto u = value->get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                       ? std::numeric_limits<std::int32_t>::max()
                       : static_cast<std::int32_t>(u);
        }
        const auto v = value->get<std::int64_t>();
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    }
    // The back end writes whole numbers without a fraction; a fraction is not an integer text.
    const double v = value->get<double>();
    // 5.0 passes and 5.5 fails. Infinity equals its own truncation, hence the separate finiteness
    // test.
    if (!std::isfinite(v) || std::trunc(v) != v) {
        Fail("must be a whole number");
    }
    return SaturateInt(v);
}

bool JsonNode::BoolText() const {
    // A JSON boolean's text is "true" or "false", so it passes just like a string; null, 1 and an
    // empty string all fail.
    const auto text = AsString();
    if (text && EqualsIgnoreCase(Trim(*text), "true")) {
        return true;
    }
    if (text && EqualsIgnoreCase(Trim(*text), "false")) {
        return false;
    }
    Fail("must be \"true\" or \"false\"");
}

DateTime JsonNode::DateTimeText() const {
    // Only a JSON string is passed on; a number is refused even though AsString would give it a
    // text.
    const auto text = value != nullptr && value->is_string() ? AsString() : std::nullopt;
    bool hasZone = false;
    const auto parsed = text ? ParseIsoDateTime(*text, hasZone) : std::nullopt;
    if (!parsed) {
        Fail("must be a date-time text");
    }
    // A text without a zone keeps its parsed value, since there is no offset to convert from.
    return hasZone ? RecordServices::Clock().ToLocal(*parsed) : *parsed;
}

}  // namespace Velmor
