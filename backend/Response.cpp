/*
 * Turns a finished web request, or plain reply text, into flags, records and updates of the
 * current player. ReadRequest sets the flags from the status, takes the error texts and patches
 * the player's standing from "my_data"; then, for a success, ReadSuccessBody reads the records and
 * patches the invitations. ReadSuccessText goes straight to the body without the standing patch.
 * "my_data" is parsed once into a SentPlayer that both patches use, and an unreadable success body
 * is turned into an HttpError.
 */
#include "backend/Response.h"

#include <nlohmann/json.hpp>

#include "backend/AppServices.h"
#include "backend/SecretNames.h"
#include "engine/Logger.h"
#include "records/MyData.h"
#include "records/RecordError.h"

namespace Velmor {
namespace {

// Copies of a document are made only within this depth: copying recurses.
bool WithinDepth(const nlohmann::json& value, int depth) {
    // The root counts as depth 0, so a value at MaxDepth still passes and one below it fails. The
    // check ends this function's own recursion as well.
    if (depth > JsonNode::MaxDepth) {
        return false;
    }
    if (value.is_structured()) {
        for (const auto& item : value) {
            if (!WithinDepth(item, depth + 1)) {
                return false;
            }
        }
    }
    return true;
}

// Replaces every value under a key that names a token or a signature.
void HideSecrets(nlohmann::json& value) {
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            if (NamesSecret(key)) {
                // The whole value goes, even an object or array, so nothing under a secret key
                // needs a visit.
                item = "<hidden>";
            } else {
                HideSecrets(item);
            }
        }
    } else if (value.is_array()) {
        for (auto& item : value) {
            HideSecrets(item);
        }
    }
}

void LogBody(const nlohmann::json* document, std::size_t bodyBytes) {
    if (document == nullptr) {
        Engine::Logger::Log("Reply body: " + std::to_string(bodyBytes) + " bytes, not JSON");
        return;
    }
    // Has to come before the copy: copying, HideSecrets and dump all recurse as deep as the
    // document.
    if (!WithinDepth(*document, 0)) {
        Engine::Logger::Log("Reply body: " + std::to_string(bodyBytes) + " bytes, nested too deep to show");
        return;
    }
    nlohmann::json shown = *document;
    HideSecrets(shown);
    // Prints on one line. Invalid UTF-8 is replaced, since by default dump would throw on it and
    // make a readable reply fail.
    Engine::Logger::Log(shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Scores, leaderboard rows and clan: what every reply carrying "my_data" updates.
void PatchStanding(MyData& current, const MyData& sent) {
    current.RemoteId = sent.RemoteId;
    current.ThisWeekScore = sent.ThisWeekScore;
    current.LastWeekScore = sent.LastWeekScore;
    current.RowNumber = sent.RowNumber;
    current.ThisWeekRowNumber = sent.ThisWeekRowNumber;
    current.LastWeekRowNumber = sent.LastWeekRowNumber;
    current.SetClan(sent.ClanLink());
}

// A success also brings the pending invitations; they now belong to the current record and refer
// back to it.
void PatchInvitations(const std::shared_ptr<MyData>& current, const MyData& sent) {
    // PatchStanding has set the clan already for a web request, but not for reply text, which
    // comes only through here.
    current->SetClan(sent.ClanLink());
    current->ClanMemberInvitesList = sent.ClanMemberInvitesList;
    for (const auto& invite : current->ClanMemberInvitesList) {
        invite->User.Refer(*current);
    }
}

void ReportToCrashReporting(long status) {
    // These statuses are not reported: 0 when no reply came, 401, and the 403 and 406 that have
    // flags of their own. A 200 with an unreadable body is reported.
    if (status == 0 || status == 401 || status == 403 || status == 406) {
        return;
    }
    // A failing crash reporter must not break the rule that reading a reply never throws.
    try {
        AppServices::CrashReporting().LogException("Response code " + std::to_string(status));
    } catch (const std::exception& error) {
        Engine::Logger::Error(std::string("Crash reporting failed: ") + error.what());
    }
}

}  // namespace

// The "my_data" of a reply, read once for every patch and read whole before any, so a damaged one
// changes nothing.
struct ReplyEnvelope::SentPlayer {
    // Together with Record this tells three cases apart: not sent (false), sent and read (true
    // with a Record), sent but damaged (true, no Record, Error filled).
    bool Present = false;
    std::shared_ptr<MyData> Record;
    std::string Error;

    static SentPlayer From(const JsonNode& root) {
        SentPlayer sent;
        const JsonNode node = root["my_data"];
        if (!node.IsPresent()) {
            return sent;
        }
        sent.Present = true;
        try {
            sent.Record = SharedFromJson<MyData>(node);
        } catch (const std::exception& error) {
            sent.Error = std::string("my_data: ") + error.what();
        }
        return sent;
    }
};

void ReplyEnvelope::RequireObject(const JsonNode& node) {
    if (!node.IsObject()) {
        node.Fail("a record must be a JSON object");
    }
}

void ReplyEnvelope::ReadRequest(const Engine::WebResponse& reply, const RecordReader& readRecords) {
    NetworkError = reply.NoReply;
    HttpError = reply.ErrorStatus;
    AuthError = reply.Status == 403;
    VersionError = reply.Status == 406;

    std::shared_ptr<const nlohmann::json> document;
    SentPlayer sent;
    std::string message;
    try {
        document = JsonNode::Parse(reply.Body);
        const JsonNode root(*document);
        message = root["error"].AsString().value_or("");
        std::string code;
        // "result" is consulted only when "error" gave no text. {"error":"x"} yields the message
        // "x" and an empty code; {"result":{"code":"c","message":"m"}} yields "c" and "m".
        if (const JsonNode result = root["result"]; message.empty() && result.IsPresent()) {
            code = result["code"].AsString().value_or("");
            message = result["message"].AsString().value_or("");
        }
        // Set before the player patch, so a patch that fails cannot cost the caller the version message.
        if (HttpError) {
            HttpErrorCode = code;
        }
        if (VersionError) {
            VersionErrorMessage = message;
        }
        sent = SentPlayer::From(root);
        const auto current = AppServices::CurrentPlayer().MyData();
        if (current && sent.Record) {
            PatchStanding(*current, *sent.Record);
        }
    } catch (const std::exception&) {
        // A body that is not JSON, or a current record that cannot take the patch: the flags set so
        // far stand.
    }

    // On a failed reply a damaged "my_data" only earns a warning. On a success ReadSuccessBody
    // makes it the reason for the failure, so it is not logged here too.
    if (sent.Present && !sent.Record && !Success()) {
        Engine::Logger::Warning("[" + reply.Url + "] " + sent.Error);
    }
    if (Success()) {
        std::string whyNot;
        // The document is null when parsing threw above; ReadSuccessBody turns that into "reply is
        // not JSON".
        if (ReadSuccessBody(document.get(), reply.Body.size(), sent, readRecords, whyNot)) {
            return;
        }
        // The flag makes Success() false although the status may be 200; the line logged is then
        // "[url] 200 reply unreadable: ...".
        HttpError = true;
        message = "reply unreadable: " + whyNot;
    }
    std::string line = "[" + reply.Url + "] " + std::to_string(reply.Status);
    if (!message.empty()) {
        line += " " + message;
    }
    Engine::Logger::Error(line);
    ReportToCrashReporting(reply.Status);
}

bool ReplyEnvelope::ReadSuccessText(std::string_view text, const RecordReader& readRecords) {
    std::shared_ptr<const nlohmann::json> document;
    SentPlayer sent;
    try {
        document = JsonNode::Parse(text);
        sent = SentPlayer::From(JsonNode(*document));
    } catch (const std::exception&) {
        // ReadSuccessBody reports the null document, so a parse failure needs no handling of its
        // own here.
        document.reset();
    }
    std::string whyNot;
    if (ReadSuccessBody(document.get(), text.size(), sent, readRecords, whyNot)) {
        return true;
    }
    HttpError = true;
    Engine::Logger::Error("Reply text unreadable: " + whyNot);
    return false;
}

bool ReplyEnvelope::ReadSuccessBody(const nlohmann::json* document, std::size_t bodyBytes,
                                    const SentPlayer& sent, const RecordReader& readRecords,
                                    std::string& whyNot) {
    try {
        if (DebugResponses) {
            LogBody(document, bodyBytes);
        }
        if (document == nullptr) {
            throw RecordError("reply is not JSON");
        }
        const JsonNode root(*document);
        const JsonNode result = root["result"];
        // The records may sit under "result" or be the body itself. An array is let through here,
        // and its items are left to readRecords.
        const JsonNode node = result.IsPresent() ? result : root;
        if (!node.IsArray()) {
            RequireObject(node);
        }
        // Runs before the invitation patch, so records that cannot be read leave the current
        // player's invitations as they were.
        readRecords(node);
        if (sent.Present) {
            if (!sent.Record) {
                throw RecordError(sent.Error);
            }
            if (const auto current = AppServices::CurrentPlayer().MyData()) {
                PatchInvitations(current, *sent.Record);
            }
        }
        // bad_alloc derives from std::exception, so this handler has to stand first to be reached.
        return true;
    } catch (const std::bad_alloc&) {
        whyNot = "reply too large";
    } catch (const std::exception& error) {
        whyNot = error.what();
    }
    return false;
}

}  // namespace Velmor
