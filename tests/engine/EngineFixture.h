/*
 * Builds a headless host over a temporary folder named after the running test and the process id,
 * and removes both afterwards, so test processes running side by side do not share files.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/HeadlessRunner.h"

namespace Velmor::Engine::Testing {

// A headless engine with its own scratch folders and a recorded hook log.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        root =
            std::filesystem::temp_directory_path() /
            ("velmor-engine-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Assets" / "Resources");
        runner = std::make_unique<HeadlessRunner>(HostOptions{root / "Assets", root / "Data", nullptr}, 0.1);
    }
    ~EngineFixture() override {
        // The host has to go while its folders still exist. Left to the member destructors, it
        // would outlive the removal below.
        runner.reset();
        std::filesystem::remove_all(root);
    }

    Host& host() { return runner->GetHost(); }

    std::filesystem::path root;
    std::unique_ptr<HeadlessRunner> runner;
    std::vector<std::string> log;
};

}  // namespace Velmor::Engine::Testing
