/*
 * Checks that analytics events end up as lines of JSON in analytics.jsonl inside a given folder.
 * The tests compare the exact text, so the order of keys and the spacing are part of what is
 * fixed. Where the folder is missing, events are dropped and the trouble is told through the
 * logger, which the last test listens to.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Logger.h"
#include "platform/AnalyticsLog.h"

namespace Velmor::Platform {
namespace {

// A missing file gives an empty list, so a log that was never written shows up as a failed
// comparison.
std::vector<std::string> LinesOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class AnalyticsLogFile : public ::testing::Test {
protected:
    // The folder's initializer below runs before this body, so the path is ready to be cleared and
    // created.
    AnalyticsLogFile() {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~AnalyticsLogFile() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmor-analytics-" + std::to_string(::getpid()));
};

TEST_F(AnalyticsLogFile, WritesOneJsonLinePerEventInOrderAcrossRuns) {
    // Each statement builds a new log and destroys it at once, as separate runs would. Opening the
    // file must therefore append and not truncate.
    AnalyticsLog(folder).LogEvent({"match_end", {{"battle_count", 3}}});
    AnalyticsLog(folder).LogEvent(
        {"spend_virtual_currency", {{"item_name", std::string("Gold1000")}, {"value", 60}}});
    AnalyticsLog(folder).LogEvent({"match_end_3", {}});
    EXPECT_EQ(LinesOf(folder / "analytics.jsonl"),
              (std::vector<std::string>{
                  R"({"event":"match_end","parameters":{"battle_count":3}})",
                  R"({"event":"spend_virtual_currency","parameters":{"item_name":"Gold1000","value":60}})",
                  R"({"event":"match_end_3","parameters":{}})",
              }));
}

TEST_F(AnalyticsLogFile, TextsAreEscapedAndBrokenUtf8IsReplacedNotThrown) {
    // The newline is written as an escape, so the event still fits on one line. The lone byte 0xff
    // is no valid UTF-8 and becomes U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(
        AnalyticsLog::Line({"select_content", {{"item_id", std::string("Say \"hi\"\n\xff")}}}),
        "{\"event\":\"select_content\",\"parameters\":{\"item_id\":\"Say \\\"hi\\\"\\n\xEF\xBF\xBD\"}}");
}

TEST_F(AnalyticsLogFile, AFolderThatCannotBeWrittenDropsTheEventsWithoutFailing) {
    // Several levels are missing, and the log must not create them; the check after the events
    // confirms it.
    const std::filesystem::path missing = folder / "no" / "such" / "folder";
    std::vector<std::string> warnings;
    // The handler refers to the local list of warnings, so it has to be removed before that list
    // goes out of scope.
    const int handler =
        Engine::Logger::AddHandler([&](std::string_view message, std::string_view, Engine::LogType type) {
            if (type == Engine::LogType::Warning) {
                warnings.emplace_back(message);
            }
        });
    AnalyticsLog log(missing);
    log.LogEvent({"level_up", {{"level", 2}}});
    log.LogEvent({"level_up", {{"level", 3}}});
    Engine::Logger::RemoveHandler(handler);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Once, not once per event.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("analytics.jsonl"), std::string::npos);
}

}  // namespace
}  // namespace Velmor::Platform
