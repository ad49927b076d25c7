/*
 * Checks the request signature, the configured key behind it and the escaping of form text. Sign
 * takes body and token bytes, with either an explicit key or the configured one, and returns an
 * HMAC-SHA1 digest as lower-case hex. Known digests test the calculation, configurations set by
 * the fixture test the key lookup, and one test reads the shipped ini file from the source tree,
 * which needs VELMOR_SOURCE_DIR to be set.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/FormEncoding.h"
#include "backend/NetworkingUtils.h"
#include "runtime/IniText.h"
#include "tests/backend/BackendFixture.h"

namespace Velmor::Testing {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The parentheses select the count-and-value constructor; braces would ask for a list of two
// elements.
std::vector<std::uint8_t> Repeated(std::uint8_t byte, std::size_t count) {
    return std::vector<std::uint8_t>(count, byte);
}

// The HMAC-SHA1 test cases of RFC 2202.
TEST(RequestSigningTest, Rfc2202Vectors) {
    struct Case {
        std::vector<std::uint8_t> key;
        std::vector<std::uint8_t> data;
        std::string digest;
    };
    std::vector<std::uint8_t> counting;
    for (std::uint8_t b = 1; b <= 25; ++b) {
        counting.push_back(b);
    }
    // The 80-byte keys exceed SHA-1's 64-byte block, so HMAC hashes them first; the shorter keys
    // are padded with zeros instead.
    const std::vector<Case> cases{
        {Repeated(0x0b, 20), Bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {Bytes("Jefe"), Bytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Repeated(0xaa, 20), Repeated(0xdd, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {counting, Repeated(0xcd, 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {Repeated(0x0c, 20), Bytes("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {Repeated(0xaa, 80), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {Repeated(0xaa, 80),
         Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("test case " + std::to_string(i + 1));
        EXPECT_EQ(NetworkingUtils::Sign(cases[i].key, cases[i].data, {}), cases[i].digest);
        // The message is the data followed by the token, wherever it is split.
        const auto& data = cases[i].data;
        // Integer division makes the head the shorter part for odd lengths: 73 bytes split into 36
        // and 37. The digest must stay the same, so nothing may be inserted between data and
        // token.
        const std::vector<std::uint8_t> head(data.begin(), data.begin() + data.size() / 2);
        const std::vector<std::uint8_t> tail(data.begin() + data.size() / 2, data.end());
        EXPECT_EQ(NetworkingUtils::Sign(cases[i].key, head, tail), cases[i].digest);
    }
}

// Values worked out apart from this code (openssl dgst -sha1 -hmac).
class SigningKeyTest : public BackendFixture {};

TEST_F(SigningKeyTest, SignsWithTheConfiguredKey) {
    UseConfiguration("[server]\nsigningkey=TestSigningKey0123456789abcdefAB\n");
    EXPECT_EQ(NetworkingUtils::SigningKey(), "TestSigningKey0123456789abcdefAB");
    // The body is signed in its escaped form, so signing the unescaped text would give a different
    // digest.
    EXPECT_EQ(NetworkingUtils::Sign(Bytes("user%5Bname%5D=Ann%20Lee"), Bytes("token-abc")),
              "c44471f5b8068bdb7e1c691ee93ff41d179f5fbf");
    // An empty body, and even an empty body with an empty token, still produces a full digest
    // rather than an error or empty text.
    EXPECT_EQ(NetworkingUtils::Sign(Bytes(""), Bytes("token-abc")),
              "e25fb70ddb81049019edc920fe9c20455b385223");
    EXPECT_EQ(NetworkingUtils::Sign(Bytes(""), Bytes("")), "151cc8c21a9ff5fe86fb388b8c0e179bcc504ba7");

    // This configuration has no signingkey, so the key set above must not linger.
    UseConfiguration("[server]\napiurl=https://api.example.test\n");
    EXPECT_EQ(NetworkingUtils::SigningKey(), "");
}

// The configuration the app ships with holds a key of the back end's form.
TEST(ShippedConfigurationTest, HoldsTheSigningKey) {
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    // A path cannot be built from a null pointer, so the test has to stop here if the variable is
    // unset.
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::filesystem::path(source) / "Assets" / "Resources" / "config-default.ini");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string key = IniText::Parse(text.str()).Get("server", "signingkey", "");
    EXPECT_EQ(key.size(), 32u);
    // all_of is true for an empty key, so the length check above covers that case. The lambda
    // takes unsigned char because isalnum is undefined for negative values.
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
        << key;
}

TEST(FormEncodingTest, EscapeTable) {
    // Escaping goes byte by byte: "ü" is C3 BC in UTF-8 and becomes %C3%BC, and bytes that are not
    // valid UTF-8 are escaped the same way. A space becomes %20, not '+'. The row with a NUL
    // passes its length of 5, as the string would otherwise end at the NUL.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"Ann Lee", "Ann%20Lee"},
        {"R&D", "R%26D"},
        {"Müller", "M%C3%BCller"},
        {"日本", "%E6%97%A5%E6%9C%AC"},
        {"a+b=c/d?e#f%g", "a%2Bb%3Dc%2Fd%3Fe%23f%25g"},
        {"[x]", "%5Bx%5D"},
        {"line\r\nbreak\t", "line%0D%0Abreak%09"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"\xff\x80", "%FF%80"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(EscapeData(text), escaped) << text;
    }
}

TEST(FormEncodingTest, FormKeepsTheOrderGiven) {
    EXPECT_EQ(EncodeForm({}), "");
    // Fields are neither sorted nor merged: both b entries stay in place, and an empty value keeps
    // its '='.
    EXPECT_EQ(EncodeForm({{"b", "2"}, {"a", "1"}, {"b", ""}}), "b=2&a=1&b=");
    // Names are escaped like values, and the '&' inside the value becomes %26 so that it cannot be
    // read as a field separator.
    EXPECT_EQ(EncodeForm({{"user[name]", "A & B"}}), "user%5Bname%5D=A%20%26%20B");
}

}  // namespace
}  // namespace Velmor::Testing
