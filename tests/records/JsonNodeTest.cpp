/*
 * Pins down how JSON values turn into numbers, text, flags and dates. The As... reads are lenient
 * and give a fallback for a value of the wrong type or an absent key, while NumberTextInt,
 * BoolText and DateTimeText throw RecordError. The other tests cover malformed and very deep
 * texts, the date parser with its zone flag, and the reading of decimals when the process uses a
 * locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "core/IsoDateTime.h"
#include "records/JsonNode.h"
#include "tests/records/RecordTestSupport.h"

using namespace Velmor;
using Velmor::Test::Json;

namespace {

struct IntCase {
    // Raw JSON put into the text as it stands, so string values carry their own quotes.
    const char* value;
    std::int32_t expected;
};

TEST(JsonNodeTest, IntFollowsTheFillRules) {
    // Fractions are cut toward zero, so -7.9 gives -7, and text may have spaces around the number.
    // Values out of range stop at the limits: 4294967296 is 2 to the power 32 and would wrap to 0
    // if just its low 32 bits were kept. Hexadecimal text counts as no number and gives 0, not 26.
    const IntCase cases[] = {
        {"7", 7},       {"7.9", 7},           {"-7.9", -7},
        {"\"12\"", 12}, {"\" 12.5 \"", 12},   {"\"abc\"", 0},
        {"null", 0},    {"true", 0},          {"{}", 0},
        {"[]", 0},      {"1e300", INT32_MAX}, {"-1e300", INT32_MIN},
        {"\"nan\"", 0}, {"\"0x1A\"", 0},      {"4294967296", INT32_MAX},
    };
    for (const auto& c : cases) {
        Json json(std::string("{\"v\":") + c.value + "}");
        EXPECT_EQ(json.Node()["v"].AsInt(), c.expected) << c.value;
    }
    Json empty("{}");
    EXPECT_EQ(empty.Node()["missing"].AsInt(), 0);
    // Looking up an absent key gives a node that can itself be indexed by key or position, so a
    // long path needs no check at each step.
    EXPECT_EQ(empty.Node()["missing"]["deeper"][3].AsInt(), 0);
}

TEST(JsonNodeTest, FloatSaturatesAndNaNGivesZero) {
    Json json(R"({"big":1e300,"text":"inf","nan":"nan","x":0.5})");
    // 1e300 does not fit a float. It stops at the largest finite value, and so does the text
    // "inf", so no infinity reaches the records.
    EXPECT_EQ(json.Node()["big"].AsFloat(), std::numeric_limits<float>::max());
    EXPECT_EQ(json.Node()["text"].AsFloat(), std::numeric_limits<float>::max());
    EXPECT_EQ(json.Node()["nan"].AsFloat(), 0.0f);
    EXPECT_EQ(json.Node()["x"].AsFloat(), 0.5f);
}

TEST(JsonNodeTest, BoolTextAndStrings) {
    struct Case {
        const char* value;
        bool expected;
    };
    // Zero reads as true, unlike in C. Among these cases, false comes from false itself, null, an
    // object, empty text and the word "false" in any mix of case; other text such as "no" is true.
    const Case cases[] = {{"true", true},       {"false", false}, {"0", true},     {"\"\"", false},
                          {"\"FaLsE\"", false}, {"\"no\"", true}, {"null", false}, {"{}", false},
                          {"\"true\"", true},   {"0.0", true}};
    for (const auto& c : cases) {
        Json json(std::string("{\"v\":") + c.value + "}");
        EXPECT_EQ(json.Node()["v"].AsBool(), c.expected) << c.value;
    }
    Json json(R"({"s":"x","n":12,"f":1.5,"z":null,"o":{}})");
    EXPECT_EQ(json.Node()["s"].AsString(), "x");
    // Numbers come back as their text, while null, objects and absent keys give no string at all,
    // which callers can tell apart from an empty one.
    EXPECT_EQ(json.Node()["n"].AsString(), "12");
    EXPECT_EQ(json.Node()["f"].AsString(), "1.5");
    EXPECT_EQ(json.Node()["z"].AsString(), std::nullopt);
    EXPECT_EQ(json.Node()["o"].AsString(), std::nullopt);
    EXPECT_EQ(json.Node()["missing"].AsString(), std::nullopt);
}

TEST(JsonNodeTest, LongParsesIntegerTextOnly) {
    Json json(R"({"a":"9000000000","b":9000000000,"c":1.5,"d":"x"})");
    EXPECT_EQ(json.Node()["a"].AsLong(), 9000000000);
    EXPECT_EQ(json.Node()["b"].AsLong(), 9000000000);
    // A fraction gives 0 here, where AsInt would cut it to 1.
    EXPECT_EQ(json.Node()["c"].AsLong(), 0);
    EXPECT_EQ(json.Node()["d"].AsLong(), 0);
}

TEST(JsonNodeTest, StrictReadsFailWithRecordError) {
    Json json(R"({"n":5,"f":5.0,"half":5.5,"s":"5","t":"TRUE","b":true,"bad":"maybe"})");
    const JsonNode node = json.Node();
    EXPECT_EQ(node["n"].NumberTextInt(), 5);
    // A number with a zero fraction passes as whole, 5.5 does not. Text is refused even when it
    // holds digits, and an absent key throws where AsInt would give 0.
    EXPECT_EQ(node["f"].NumberTextInt(), 5);
    EXPECT_THROW(node["half"].NumberTextInt(), RecordError);
    EXPECT_THROW(node["s"].NumberTextInt(), RecordError);
    EXPECT_THROW(node["missing"].NumberTextInt(), RecordError);
    EXPECT_TRUE(node["t"].BoolText());
    EXPECT_TRUE(node["b"].BoolText());
    EXPECT_THROW(node["bad"].BoolText(), RecordError);
    EXPECT_THROW(node["missing"].BoolText(), RecordError);
}

TEST(JsonNodeTest, DeepNestingIsRefused) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "{\"a\":";
    }
    text += "1";
    for (int i = 0; i < 200; ++i) {
        text += "}";
    }
    // Parsing stays outside the EXPECT_THROW, so the 200 levels must parse; the refusal has to
    // come while stepping down.
    Json json(text);
    JsonNode node = json.Node();
    EXPECT_THROW(
        {
            for (int i = 0; i < 200; ++i) {
                node = node["a"];
            }
        },
        RecordError);
}

TEST(JsonNodeTest, MalformedTextIsAnError) {
    EXPECT_THROW(JsonNode::Parse("{\"a\":"), RecordError);
}

TEST(JsonNodeTest, DateTimeTexts) {
    Velmor::Test::ServicesGuard guard;
    // The clock reports a local time 3600 seconds ahead of UTC, which the conversion of the "Z"
    // time below relies on.
    RecordServices::SetClock(std::make_shared<Velmor::Test::FixedClock>(DateTime(), 3600));
    bool zone = false;
    const auto plain = ParseIsoDateTime("1970-01-01T00:00:00", zone);
    ASSERT_TRUE(plain);
    // The flag tells whether the text named a zone. Without one the time is taken as written.
    EXPECT_FALSE(zone);
    EXPECT_EQ(plain->Ticks, DateTime::UnixEpochTicks);
    const auto offset = ParseIsoDateTime("1970-01-01T02:00:00.5+02:00", zone);
    ASSERT_TRUE(offset);
    EXPECT_TRUE(zone);
    // The offset is subtracted: 02:00:00.5 at +02:00 is half a second after midnight UTC.
    EXPECT_EQ(offset->Ticks, DateTime::UnixEpochTicks + DateTime::TicksPerSecond / 2);
    // 2023 is not a leap year, so the day is checked against the calendar and not just against a
    // range of 1 to 31.
    EXPECT_FALSE(ParseIsoDateTime("2023-02-29", zone));
    EXPECT_FALSE(ParseIsoDateTime("yesterday", zone));

    Json json(R"({"z":"1970-01-01T00:00:00Z","bad":"x","n":5})");
    const DateTime local = json.Node()["z"].DateTimeText();
    // A time marked "Z" is moved to local time: midnight UTC plus the clock's 3600 seconds, marked
    // as Local.
    EXPECT_EQ(local.Ticks, DateTime::UnixEpochTicks + 3600 * DateTime::TicksPerSecond);
    EXPECT_EQ(local.kind, DateTime::Kind::Local);
    EXPECT_THROW(json.Node()["bad"].DateTimeText(), RecordError);
    EXPECT_THROW(json.Node()["n"].DateTimeText(), RecordError);
}

// Switches the process to a locale that writes decimals with a comma, as a player's phone may
// be set, building one from the system's locale sources when none is installed.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        // The same locale has different names on different systems; the first that really gives a
        // comma is used.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
            if (Use(name)) {
                return;
            }
        }
        // The process id keeps test processes that run at the same time from sharing a folder.
        folder = std::filesystem::temp_directory_path() / ("velmor-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string build =
            "localedef -i de_DE -f ISO-8859-1 '" + (folder / "de_DE").string() + "' > /dev/null 2>&1";
        // When localedef is absent or fails, active stays false and the test is skipped. The
        // constructor still finishes, so the destructor removes the folder.
        if (std::system(build.c_str()) != 0) {
            return;
        }
        ::setenv("LOCPATH", folder.c_str(), 1);
        // LOCPATH has to be set before this call, because the C library looks there for the locale
        // just built.
        Use("de_DE");
    }
    ~CommaDecimalLocale() {
        // Back to the locale a C program starts with, before the files of the built one are
        // deleted.
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
        if (!folder.empty()) {
            // The overload with an error code reports a failed removal there, so that the
            // destructor does not throw for it.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    bool Active() const { return active; }

private:
    bool Use(const char* name) {
        // A successful setlocale is not enough: the decimal point is checked too, since the test
        // proves nothing under a locale that writes a dot.
        active = std::setlocale(LC_NUMERIC, name) != nullptr && std::localeconv()->decimal_point[0] == ',';
        return active;
    }
    std::filesystem::path folder;
    bool active = false;
};

TEST(JsonNodeTest, NumberTextReadsTheSameInAnyProcessLocale) {
    // Must stay alive until the last read, because its destructor switches the decimal comma off
    // again.
    const CommaDecimalLocale locale;
    if (!locale.Active()) {
        GTEST_SKIP() << "no comma-decimal locale can be made here (install the locales package)";
    }
    Json json(R"({"half":"0.5","big":"12.75","exp":"2.5e1","signed":"+1.5","tiny":"1e-400","huge":"-1e400",
                 "number":0.25})");
    const JsonNode node = json.Node();
    // A parser bound to the locale, such as strtod, would stop at the dot and read "0.5" as 0.
    EXPECT_DOUBLE_EQ(node["half"].AsDouble(), 0.5);
    EXPECT_EQ(node["big"].AsInt(), 12);
    EXPECT_FLOAT_EQ(node["exp"].AsFloat(), 25.0f);
    EXPECT_DOUBLE_EQ(node["signed"].AsDouble(), 1.5);
    // Values too small or too large for a double become zero and infinity. AsDouble keeps the
    // infinity, while AsFloat stops at the largest finite value.
    EXPECT_EQ(node["tiny"].AsDouble(), 0.0);
    EXPECT_EQ(node["huge"].AsDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(node["number"].AsDouble(), 0.25);
}

}  // namespace
