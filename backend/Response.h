#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/WebRequest.h"
#include "records/JsonNode.h"
#include "records/ServerData.h"

namespace Velmor {

// The flags and texts of a back-end reply, and the reading that does not depend on the record type.
// A reply is a success when it has neither a network nor an HTTP error; a 403 (AuthError) or a 406
// (VersionError) also carries HttpError. Reading never throws: whatever goes wrong inside it ends as
// flags, so every operation still calls back exactly once.
class ReplyEnvelope {
public:
    bool NetworkError = false;
    bool HttpError = false;
    // The error code of the reply body; only with HttpError.
    std::string HttpErrorCode;
    bool AuthError = false;
    bool VersionError = false;
    // The message of the reply body; only with VersionError.
    std::string VersionErrorMessage;

    bool Success() const { return !NetworkError && !HttpError; }

    // The facade's debug switch: log every success body read (tokens blanked out).
    static inline bool DebugResponses = false;

protected:
    using RecordReader = std::function<void(const JsonNode& node)>;
    struct SentPlayer;

    // Fills the flags from a finished request, patches the current player record from "my_data",
    // and reads the records of a success body with readRecords. A success body that cannot be read
    // turns the reply into an HttpError.
    void ReadRequest(const Engine::WebResponse& reply, const RecordReader& readRecords);
    // Reads reply text as a success body; false (and HttpError) when it cannot be read.
    bool ReadSuccessText(std::string_view text, const RecordReader& readRecords);

    // Records are read from JSON objects only.
    static void RequireObject(const JsonNode& node);

private:
    bool ReadSuccessBody(const nlohmann::json* document, std::size_t bodyBytes, const SentPlayer& sent,
                         const RecordReader& readRecords, std::string& whyNot);
};

// The reply of one back-end operation: one result record or a list of them, and the flags. Records
// are held by std::shared_ptr made before they are filled, so the links between them (a clan's
// members back to their clan, an invitation to its user) hold. Receivers treat them as read-only:
// the local back end may hand over records that others share.
template <typename T>
class Response : public ReplyEnvelope {
    static_assert(std::is_base_of_v<ServerData, T> && std::is_default_constructible_v<T>,
                  "replies carry game records with an empty constructor");

public:
    // None for a list reply and for a failed reply.
    std::shared_ptr<T> Result;
    // Only for a list reply.
    std::optional<std::vector<std::shared_ptr<T>>> Results;

    Response() = default;
    explicit Response(std::shared_ptr<T> result) : Result(std::move(result)) {}
    explicit Response(std::vector<std::shared_ptr<T>> results) : Results(std::move(results)) {}
    explicit Response(const Engine::WebResponse& reply) {
        ReadRequest(reply, [this](const JsonNode& node) { ReadRecords(node); });
        if (!Success()) {
            Result.reset();
            Results.reset();
        }
    }
    // Reply text read as a success body (content files in the shape of a reply).
    explicit Response(std::string_view text) { ParseText(text); }

    // Reads a success body; a body that cannot be read leaves no records and sets HttpError.
    bool ParseText(std::string_view text) {
        if (ReadSuccessText(text, [this](const JsonNode& node) { ReadRecords(node); })) {
            return true;
        }
        Result.reset();
        Results.reset();
        return false;
    }

private:
    static std::shared_ptr<T> NewRecord(const JsonNode& node) {
        RequireObject(node);
        auto record = std::make_shared<T>();
        record->SetData(node);
        return record;
    }

    void ReadRecords(const JsonNode& node) {
        if (node.IsArray()) {
            std::vector<std::shared_ptr<T>> list;
            list.reserve(node.Count());
            for (std::size_t i = 0; i < node.Count(); ++i) {
                list.push_back(NewRecord(node[i]));
            }
            Results = std::move(list);
        } else {
            Result = NewRecord(node);
        }
    }
};

// The callback of an operation; it owns the envelope it is given.
template <typename T>
using ResponseCallback = std::function<void(Response<T>)>;

}  // namespace Velmor
