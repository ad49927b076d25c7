#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/CloudStorage.h"

namespace Velmor::Testing {

// Cloud storage whose uploads the test answers: each request is held until the test finishes it
// with success or failure; one that cannot start fails at once on the caller's thread.
class FakeCloudStorage : public Platform::CloudStorage {
public:
    struct Request {
        std::filesystem::path File;
        std::string Folder;
        Done Report;
    };

    // While false, every upload fails at once (the service not ready, no local-area network).
    bool CanStart = true;
    std::vector<Request> Requests;

    void UploadFile(const std::filesystem::path& file, const std::string& folder, Done done) override {
        Requests.push_back({file, folder, nullptr});
        if (!CanStart) {
            done(true);
            return;
        }
        Requests.back().Report = std::move(done);
    }

    // Answers the newest held request.
    void Finish(bool failed) {
        Done report = std::exchange(Requests.back().Report, nullptr);
        report(failed);
    }
};

}  // namespace Velmor::Testing
