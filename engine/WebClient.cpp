#include "engine/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/Host.h"
#include "engine/Logger.h"

namespace Velmor::Engine {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

WebRequest WebRequest::Delete(std::string url, const FormFields& form) {
    WebRequest request = Post(std::move(url), form);
    request.Method = "DELETE";
    return request;
}

std::string WebRequest::FormEncode(const FormFields& form) {
    std::string body;
    for (const auto& [key, value] : form) {
        if (!body.empty()) {
            body += '&';
        }
        body += Escape(key) + "=" + Escape(value);
    }
    return body;
}

struct WebClient::Transfer {
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    std::string Body;
    std::string Url;
    bool TooLarge = false;
    char ErrorText[CURL_ERROR_SIZE] = {};
    Callback OnDone;
    std::shared_ptr<WebOperation> Operation;

    ~Transfer() {
        if (Easy != nullptr) {
            curl_easy_cleanup(Easy);
        }
        curl_slist_free_all(Headers);
    }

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

WebClient::WebClient() {
    GlobalInit();
    multi = curl_multi_init();
}

WebClient::~WebClient() {
    for (auto& transfer : transfers) {
        curl_multi_remove_handle(multi, transfer->Easy);
    }
    transfers.clear();
    curl_multi_cleanup(multi);
}

std::shared_ptr<WebOperation> WebClient::Send(const WebRequest& request, Callback callback) {
    auto transfer = std::make_unique<Transfer>();
    transfer->Operation = std::make_shared<WebOperation>();
    transfer->OnDone = std::move(callback);
    transfer->Url = request.Url;
    CURL* easy = curl_easy_init();
    transfer->Easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.TimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->ErrorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.Method == "POST" || !request.Body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.Body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.Body.c_str());
    }
    if (request.Method != "GET" && request.Method != "POST") {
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
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->Headers);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    auto operation = transfer->Operation;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        Complete(*transfer, CURLE_FAILED_INIT);
        return operation;
    }
    transfers.push_back(std::move(transfer));
    return operation;
}

void WebClient::Complete(Transfer& transfer, int code) {
    WebResponse& response = transfer.Operation->response;
    response.Url = transfer.Url;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.Easy, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        if (curl_easy_getinfo(transfer.Easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
            effective != nullptr) {
            response.Url = effective;
        }
        response.Status = status;
        response.ErrorStatus = status >= 400;
        response.Body = std::move(transfer.Body);
    } else {
        response.NoReply = true;
        response.Error = transfer.TooLarge               ? "reply larger than the limit"
                         : transfer.ErrorText[0] != '\0' ? transfer.ErrorText
                                                         : curl_easy_strerror(static_cast<CURLcode>(code));
    }
    transfer.Operation->done = true;
    if (transfer.OnDone) {
        Host::Guarded("web request callback", [&] { transfer.OnDone(response); });
    }
}

void WebClient::Poll() {
    if (transfers.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    std::vector<std::unique_ptr<Transfer>> finished;
    std::vector<int> codes;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        int code = message->data.result;
        curl_multi_remove_handle(multi, easy);
        auto it = std::find_if(transfers.begin(), transfers.end(),
                               [easy](const auto& t) { return t->Easy == easy; });
        if (it != transfers.end()) {
            finished.push_back(std::move(*it));
            codes.push_back(code);
            transfers.erase(it);
        }
    }
    // Callbacks run after the bookkeeping, so they may start new requests.
    for (std::size_t i = 0; i < finished.size(); ++i) {
        Complete(*finished[i], codes[i]);
    }
}

void WebClient::Wait(int timeoutMilliseconds) {
    if (!transfers.empty()) {
        curl_multi_poll(multi, nullptr, 0, timeoutMilliseconds, nullptr);
    }
}

void WebClient::CancelAll() {
    auto pending = std::move(transfers);
    transfers.clear();
    for (auto& transfer : pending) {
        curl_multi_remove_handle(multi, transfer->Easy);
        std::snprintf(transfer->ErrorText, sizeof(transfer->ErrorText), "cancelled");
        Complete(*transfer, CURLE_ABORTED_BY_CALLBACK);
    }
}

}  // namespace Velmor::Engine
