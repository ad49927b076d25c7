/*
 * Turns requests into transfers that end either inside curl or outside it, and reports both kinds
 * through one completion step. Start queues file reads and failed starts in `ended` and hands the
 * rest to the multi handle, listed in `transfers`. Poll gathers what has finished from both lists
 * and passes it to Complete, which fills the shared WebOperation and then runs the callback. A
 * transfer sits in one list at a time, and its easy handle must leave the multi handle before the
 * transfer is destroyed.
 */
#include "engine/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/Guarded.h"
#include "engine/Host.h"
#include "engine/Logger.h"

namespace Velmor::Engine {

namespace {

// Runs curl's process-wide setup once however many clients are built, and must come before the
// first curl handle is made.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr std::string_view FileScheme = "file://";

bool IsFileUrl(const std::string& url) {
    if (url.size() < FileScheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < FileScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != FileScheme[i]) {
            return false;
        }
    }
    return true;
}

// The local path of a "file://" URL: "file:///a/b" or "file://localhost/a/b", percent-decoded;
// nothing for another host, a relative path or a bad escape.
std::optional<std::filesystem::path> FilePath(const std::string& url) {
    // Relies on IsFileUrl having matched, since the prefix is cut by length alone.
    std::string_view rest(url);
    rest.remove_prefix(FileScheme.size());
    if (rest.rfind("localhost/", 0) == 0) {
        // Cuts only the host name and keeps the slash, so "localhost/a" becomes the absolute "/a".
        rest.remove_prefix(std::string_view("localhost").size());
    }
    if (rest.empty() || rest.front() != '/') {
        return std::nullopt;
    }
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            decoded += rest[i];
            continue;
        }
        // An escape needs two hex digits: "%2" at the end and "%2g" are both refused, while "%20"
        // becomes a space. "%00" is refused because a zero byte would end the path early once it
        // reaches the system.
        unsigned value = 0;
        if (i + 2 >= rest.size() ||
            std::from_chars(rest.data() + i + 1, rest.data() + i + 3, value, 16).ptr != rest.data() + i + 3 ||
            value == 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(value);
        i += 2;
    }
    return std::filesystem::path(decoded);
}

// `path` with every link and ".." resolved, when it lies below `root` (resolved alike).
std::optional<std::filesystem::path> Below(const std::filesystem::path& root,
                                           const std::filesystem::path& path) {
    std::error_code error;
    const auto base = std::filesystem::weakly_canonical(root, error);
    if (error || base.empty()) {
        return std::nullopt;
    }
    // Resolves the part that exists and normalises the rest, so a missing file still gets a path
    // here and fails later, in ReadFile.
    auto target = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    // Compares whole path components, not characters: with root /app/data, the path /app/data2/x
    // stops at "data2" and is refused, while /app/data/x uses up the root and passes. The root
    // itself is refused as well.
    const auto [stop, ignored] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (stop != base.end() || target == base) {
        return std::nullopt;
    }
    return target;
}

// Percent-encodes one key or value; curl allocates the result, so it is copied and released with
// curl_free. A failed encoding gives an empty string.
std::string Escape(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string result = escaped != nullptr ? escaped : "";
    curl_free(escaped);
    return result;
}

}  // namespace

WebRequest WebRequest::Get(std::string url) {
    WebRequest request;
    request.Url = std::move(url);
    return request;
}

WebRequest WebRequest::Post(std::string url, const FormFields& form) {
    WebRequest request;
    request.Method = "POST";
    request.Url = std::move(url);
    request.Body = FormEncode(form);
    request.ContentType = "application/x-www-form-urlencoded";
    return request;
}

// Reuses the form encoding of Post and changes only the verb, so the fields travel in the request
// body and not in the URL.
WebRequest WebRequest::Delete(std::string url, const FormFields& form) {
    WebRequest request = Post(std::move(url), form);
    request.Method = "DELETE";
    return request;
}

std::string WebRequest::FileUrl(const std::filesystem::path& file) {
    std::string url(FileScheme);
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : std::filesystem::absolute(file).lexically_normal().string()) {
        // Unsigned, so that bytes above 127 are valid for isalnum and give table indexes from 0 to
        // 15.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += c;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 15];
        }
    }
    return url;
}

std::string WebRequest::FormEncode(const FormFields& form) {
    std::string body;
    for (const auto& [key, value] : form) {
        // Each pair adds at least "=", so an empty body means the first pair: a=1 and b="x y" give
        // "a=1&b=x%20y".
        if (!body.empty()) {
            body += '&';
        }
        body += Escape(key) + "=" + Escape(value);
    }
    return body;
}

// State of one request from Start to Complete. It lives behind a unique_ptr because curl keeps raw
// pointers to it and to ErrorText, so its address must hold while the owning pointer moves between
// lists.
struct WebClient::Transfer {
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    std::string Body;
    std::string Url;
    bool TooLarge = false;
    char ErrorText[CURL_ERROR_SIZE] = {};
    // How curl ended it, or why it ended without curl.
    int Code = CURLE_OK;
    // A read of a read-only asset, done when the transfer is called back.
    std::optional<std::filesystem::path> File;
    Callback OnDone;
    // Tells a request without an owner from one whose owner has died; an empty weak_ptr reports
    // expired in both cases.
    bool HasOwner = false;
    std::weak_ptr<void> Owner;
    std::shared_ptr<WebOperation> Operation;

    // The easy handle goes first, because curl does not copy the header list and refers to it
    // until then.
    ~Transfer() {
        if (Easy != nullptr) {
            curl_easy_cleanup(Easy);
        }
        curl_slist_free_all(Headers);
    }

    void EndWith(int code, const char* why) {
        Code = code;
        std::snprintf(ErrorText, sizeof(ErrorText), "%s", why);
    }

    // Curl calls this for each piece of the body. Returning fewer bytes than were offered makes
    // curl end the transfer with a write error, and TooLarge lets Complete give the real reason.
    // The test comes before the append, so Body never grows past the limit.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (transfer->Body.size() + bytes > MaximumBodyBytes) {
            transfer->TooLarge = true;
            return 0;
        }
        transfer->Body.append(data, bytes);
        return bytes;
    }
};

WebClient::WebClient(std::filesystem::path readOnlyRoot) : readOnlyRoot(std::move(readOnlyRoot)) {
    GlobalInit();
    multi = curl_multi_init();
}

// Detaches the running handles, frees the transfers and only then the multi handle, the order curl
// requires. No callbacks run here, and operations still pending stay not done; CancelAll is the
// way to have them reported.
WebClient::~WebClient() {
    for (auto& transfer : transfers) {
        curl_multi_remove_handle(multi, transfer->Easy);
    }
    transfers.clear();
    ended.clear();
    curl_multi_cleanup(multi);
}

std::shared_ptr<WebOperation> WebClient::Send(const WebRequest& request, Callback callback) {
    return Start(request, std::move(callback), false, {});
}

std::shared_ptr<WebOperation> WebClient::Send(std::weak_ptr<void> owner, const WebRequest& request,
                                              Callback callback) {
    return Start(request, std::move(callback), true, std::move(owner));
}

// Settles only whether the file may be read; the reading waits for Complete. On refusal the
// transfer carries an error code, so Start can queue it in `ended` either way.
bool WebClient::StartFile(Transfer& transfer, const std::string& url) {
    const auto path = FilePath(url);
    const auto asset = path && !readOnlyRoot.empty() ? Below(readOnlyRoot, *path) : std::nullopt;
    if (!asset) {
        Logger::Warning("Refused " + url + ": only the app's read-only assets can be read as files");
        transfer.EndWith(CURLE_REMOTE_ACCESS_DENIED, "not a read-only asset of the app");
        return false;
    }
    // The path read is the resolved one that was checked.
    transfer.File = *asset;
    return true;
}

std::shared_ptr<WebOperation> WebClient::Start(const WebRequest& request, Callback callback, bool hasOwner,
                                               std::weak_ptr<void> owner) {
    auto transfer = std::make_unique<Transfer>();
    transfer->Operation = std::make_shared<WebOperation>();
    transfer->OnDone = std::move(callback);
    transfer->HasOwner = hasOwner;
    transfer->Owner = std::move(owner);
    transfer->Url = request.Url;
    // Taken before the transfer is moved into a list, after which the local pointer is empty.
    auto operation = transfer->Operation;
    if (IsFileUrl(request.Url)) {
        StartFile(*transfer, request.Url);
        ended.push_back(std::move(transfer));
        return operation;
    }
    CURL* easy = curl_easy_init();
    transfer->Easy = easy;
    if (easy == nullptr) {
        transfer->EndWith(CURLE_FAILED_INIT, "cannot start the request");
        ended.push_back(std::move(transfer));
        return operation;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request.Url.c_str());
    // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.TimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->ErrorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // File URLs are handled above under the root check, so curl itself is limited to HTTP and
    // cannot open local files.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.Method == "POST" || !request.Body.empty()) {
        // The size is set before the copy so that curl takes exactly that many bytes, even when
        // the body contains zero bytes. A POST with an empty body also comes through here and is
        // sent with length 0.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.Body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.Body.c_str());
    }
    if (request.Method != "GET" && request.Method != "POST") {
        // Replaces only the verb text: a PUT with a body is set up as a post above and then
        // renamed.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    }
    if (!request.ContentType.empty()) {
        transfer->Headers =
            curl_slist_append(transfer->Headers, ("Content-Type: " + request.ContentType).c_str());
    }
    for (const auto& [name, value] : request.Headers) {
        transfer->Headers = curl_slist_append(transfer->Headers, (name + ": " + value).c_str());
    }
    // curl would otherwise add "Expect: 100-continue" and stall small posts.
    transfer->Headers = curl_slist_append(transfer->Headers, "Expect:");
    // Set after the last append, and the list must outlive the transfer, which is why Transfer
    // owns it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->Headers);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        // Called back at the next Poll: a caller never sees its callback run inside Send.
        transfer->EndWith(CURLE_FAILED_INIT, "cannot start the request");
        ended.push_back(std::move(transfer));
        return operation;
    }
    transfers.push_back(std::move(transfer));
    return operation;
}

// Runs within Complete, so the read blocks the caller of Poll. The size is tested before memory is
// reserved; exactly 64 MiB is still accepted. A file that shrinks after being measured fails the
// read and is reported as an error, not as a shorter body.
void WebClient::ReadFile(Transfer& transfer) {
    std::error_code error;
    const auto size = std::filesystem::file_size(*transfer.File, error);
    if (error || !std::filesystem::is_regular_file(*transfer.File, error)) {
        transfer.EndWith(CURLE_FILE_COULDNT_READ_FILE, "no such file");
        return;
    }
    if (size > MaximumBodyBytes) {
        transfer.TooLarge = true;
        transfer.Code = CURLE_WRITE_ERROR;
        return;
    }
    std::ifstream in(*transfer.File, std::ios::binary);
    transfer.Body.resize(static_cast<std::size_t>(size));
    if (!in.read(transfer.Body.data(), static_cast<std::streamsize>(size))) {
        transfer.EndWith(CURLE_FILE_COULDNT_READ_FILE, "cannot read the file");
    }
}

// Reads a pending file first, because the result decides which branch below applies. An HTTP error
// is still a reply: a 404 ends with CURLE_OK and gives Status 404 with ErrorStatus set and NoReply
// false.
void WebClient::Complete(Transfer& transfer) {
    if (transfer.File && transfer.Code == CURLE_OK) {
        ReadFile(transfer);
    }
    WebResponse& response = transfer.Operation->response;
    response.Url = transfer.Url;
    if (transfer.Code == CURLE_OK) {
        // The status reported for a file read, which has no curl handle to ask.
        long status = 200;
        if (transfer.Easy != nullptr) {
            curl_easy_getinfo(transfer.Easy, CURLINFO_RESPONSE_CODE, &status);
            char* effective = nullptr;
            if (curl_easy_getinfo(transfer.Easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
                effective != nullptr) {
                response.Url = effective;
            }
        }
        response.Status = status;
        response.ErrorStatus = status >= 400;
        response.Body = std::move(transfer.Body);
    } else {
        response.NoReply = true;
        // TooLarge is looked at first, since curl would describe that case only as a failed write.
        // Next comes the specific text, then curl's general text for the code.
        response.Error = transfer.TooLarge ? "reply larger than the limit"
                         : transfer.ErrorText[0] != '\0'
                             ? transfer.ErrorText
                             : curl_easy_strerror(static_cast<CURLcode>(transfer.Code));
    }
    // Set before the callback, so code that checks the operation from inside it already sees a
    // finished request.
    transfer.Operation->done = true;
    // A reply for an owner that is gone (a closed screen) is dropped, never delivered to freed memory.
    if (transfer.OnDone && !(transfer.HasOwner && transfer.Owner.expired())) {
        Guarded("web request callback", [&] { transfer.OnDone(response); });
    }
}

void WebClient::Poll() {
    // Takes over the list, so whatever callbacks add to `ended` waits for the next Poll and cannot
    // prolong this one.
    std::vector<std::unique_ptr<Transfer>> finished = std::move(ended);
    ended.clear();
    if (!transfers.empty()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            // Both values are copied out first, because removing the handle invalidates the
            // message.
            CURL* easy = message->easy_handle;
            const int code = message->data.result;
            curl_multi_remove_handle(multi, easy);
            auto it = std::find_if(transfers.begin(), transfers.end(),
                                   [easy](const auto& t) { return t->Easy == easy; });
            if (it != transfers.end()) {
                (*it)->Code = code;
                finished.push_back(std::move(*it));
                transfers.erase(it);
            }
        }
    }
    // Callbacks run after the bookkeeping, so they may start or cancel requests.
    for (auto& transfer : finished) {
        Complete(*transfer);
    }
}

void WebClient::Wait(int timeoutMilliseconds) {
    // Returns at once when `ended` holds work that the next Poll can deliver, or when curl has
    // nothing running.
    if (ended.empty() && !transfers.empty()) {
        curl_multi_poll(multi, nullptr, 0, timeoutMilliseconds, nullptr);
    }
}

void WebClient::Cancel(const WebOperation& operation) {
    const auto running = std::find_if(transfers.begin(), transfers.end(),
                                      [&](const auto& t) { return t->Operation.get() == &operation; });
    if (running != transfers.end()) {
        // Detaching stops curl from writing into this transfer. Any body received so far is not
        // delivered, because Complete passes on a body only with CURLE_OK.
        curl_multi_remove_handle(multi, (*running)->Easy);
        (*running)->EndWith(CURLE_ABORTED_BY_CALLBACK, "cancelled");
        ended.push_back(std::move(*running));
        transfers.erase(running);
        return;
    }
    for (auto& waiting : ended) {
        // In this list CURLE_OK marks a file read not yet made; entries with another code have
        // already failed and keep their first reason.
        if (waiting->Operation.get() == &operation && waiting->Code == CURLE_OK) {
            waiting->File.reset();
            waiting->EndWith(CURLE_ABORTED_BY_CALLBACK, "cancelled");
        }
    }
}

// Empties both lists before any callback runs, so a callback that sends a request adds to fresh
// lists without disturbing these loops. Such a request stays pending afterwards.
void WebClient::CancelAll() {
    auto pending = std::move(transfers);
    transfers.clear();
    auto waiting = std::move(ended);
    ended.clear();
    for (auto& transfer : pending) {
        curl_multi_remove_handle(multi, transfer->Easy);
        transfer->EndWith(CURLE_ABORTED_BY_CALLBACK, "cancelled");
        // Running transfers go behind those already ended, so the earlier endings are called back
        // first.
        waiting.push_back(std::move(transfer));
    }
    for (auto& transfer : waiting) {
        if (transfer->Code == CURLE_OK) {
            transfer->File.reset();
            transfer->EndWith(CURLE_ABORTED_BY_CALLBACK, "cancelled");
        }
        Complete(*transfer);
    }
}

}  // namespace Velmor::Engine
