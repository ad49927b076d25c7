#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::Engine {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
    std::string Method = "GET";
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    std::string ContentType;
    long TimeoutSeconds = 30;

    static WebRequest Get(std::string url);
    // URL-encoded form bodies (application/x-www-form-urlencoded).
    static WebRequest Post(std::string url, const FormFields& form);
    static WebRequest Delete(std::string url, const FormFields& form = {});
    static std::string FormEncode(const FormFields& form);
    // The "file://" URL of a local file, its path percent-encoded.
    static std::string FileUrl(const std::filesystem::path& file);
};

struct WebResponse {
    // No HTTP reply at all (refused, unreachable, timed out, cancelled).
    bool NoReply = false;
    // A reply with status 400 or above.
    bool ErrorStatus = false;
    long Status = 0;
    std::string Body;
    std::string Url;
    std::string Error;
};

}  // namespace Velmor::Engine
