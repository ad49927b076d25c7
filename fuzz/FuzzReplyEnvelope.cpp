// Random reply bodies under every kind of status: reading always ends with a reply whose flags and
// records agree, whatever the body holds, with a current player record to patch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "backend/AppServices.h"
#include "backend/Response.h"
#include "core/Log.h"
#include "records/ClanData.h"
#include "records/ClanMemberInviteData.h"
#include "records/MyData.h"
#include "records/ServiceRecords.h"

using namespace Velmor;

namespace {

// Keeps the player in memory, starting from a default record. The one instance lasts the whole
// process, so a record set while reading one reply is still there for later inputs.
class Player : public ICurrentPlayer {
public:
    std::shared_ptr<Velmor::MyData> MyData() const override { return record; }
    void SetMyData(std::shared_ptr<Velmor::MyData> value) override { record = std::move(value); }
    std::shared_ptr<Velmor::MyData> record = std::make_shared<Velmor::MyData>();
};

class NoReports : public ICrashReporting {
public:
    void LogException(std::string_view) override {}
};

template <typename T>
void Read(const Engine::WebResponse& reply) {
    const Response<T> response(reply);
    const bool hasRecords = response.Result != nullptr || response.Results.has_value();
    // Success must go with exactly one of Result and Results: a success with neither, a failure
    // with either, or both at once aborts.
    if (response.Success() != hasRecords || (response.Result != nullptr && response.Results.has_value())) {
        std::abort();
    }
    // An error code or an authentication error makes sense only on a reply also flagged as an HTTP
    // error.
    if (!response.HttpError && (!response.HttpErrorCode.empty() || response.AuthError)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Log::SetSink(nullptr);
        AppServices::SetCurrentPlayer(std::make_shared<Player>());
        AppServices::SetCrashReporting(std::make_shared<NoReports>());
        return true;
    }();
    (void)ready;
    // The first byte chooses the status and debug switch, so an empty input has nothing to choose
    // with.
    if (size == 0) {
        return 0;
    }
    static constexpr long statuses[] = {0, 200, 201, 204, 400, 401, 403, 404, 406, 500};
    Engine::WebResponse reply;
    // The low seven bits pick the status: 0x83 gives index 3, status 204, with debug on; 0x0B is
    // 11, which wraps to index 1, status 200.
    reply.Status = statuses[(data[0] & 0x7F) % std::size(statuses)];
    // The top bit shows the bodies as the debug switch does.
    ReplyEnvelope::DebugResponses = (data[0] & 0x80) != 0;
    // The flags are derived from the status, so the reply stays consistent: 0 means no reply came,
    // and 400 upwards is an error.
    reply.NoReply = reply.Status == 0;
    reply.ErrorStatus = reply.Status >= 400;
    reply.Url = "https://fuzz.test/path";
    // The body starts after the control byte; an input of one byte gives an empty body.
    reply.Body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    Read<ConfigData>(reply);
    Read<MyData>(reply);
    Read<ClanData>(reply);
    Read<ClanMemberInviteData>(reply);
    Read<LeaderboardData<UserData>>(reply);
    return 0;
}
