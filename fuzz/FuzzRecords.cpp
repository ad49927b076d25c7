// Random bytes as a JSON reply and as a tagged block, fed to every record's fill and read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/Log.h"
#include "records/BattleData.h"
#include "records/ChatMessageData.h"
#include "records/ClanData.h"
#include "records/ClanMemberData.h"
#include "records/ClanMemberInviteData.h"
#include "records/MyData.h"
#include "records/ServiceRecords.h"

using namespace Velmor;

namespace {

// Whether the fill succeeds is ignored; a RecordError passes through to the caller's catch.
template <typename T>
void FillAndUse(const JsonNode& node) {
    auto record = std::make_shared<T>();
    RecordFill::Fill(*record, node);
}

// Nothing is caught here or at the call sites, so any exception from reading a tagged block ends
// the run.
template <typename T>
void Read(std::span<const std::uint8_t> bytes) {
    T record;
    RecordFill::Read(record, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initializer runs once per process, so the log sink is dropped before the first
    // input and not touched again.
    static const bool quiet = [] {
        Log::SetSink(nullptr);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        // The document stays in a named variable because the node is built from what it points to
        // and is used throughout the block.
        const auto document = JsonNode::Parse(text);
        const JsonNode node(*document);
        // One node is used for all the types. The first RecordError leaves the try block, so the
        // types after it are not filled for that input.
        FillAndUse<MyData>(node);
        FillAndUse<BattleData>(node);
        FillAndUse<ArmData>(node);
        FillAndUse<CannonData>(node);
        FillAndUse<ShieldData>(node);
        FillAndUse<ClanData>(node);
        FillAndUse<ClanMemberData>(node);
        FillAndUse<ClanMemberInviteData>(node);
        FillAndUse<ChatMessageData>(node);
        FillAndUse<GameVarsData>(node);
        FillAndUse<LeaderboardData<UserData>>(node);
        auto chest = std::make_shared<ChestData>();
        // The chest's derived values are worked out only after a successful fill. They are called
        // for their side effects on the fuzzer, crashes or exceptions, and their results are
        // dropped.
        if (RecordFill::Fill(*chest, node)) {
            chest->Ready();
            chest->OpenNowCost();
            chest->ItemsData();
        }
    } catch (const RecordError&) {
    }
    // The same bytes are read as a tagged block even when they were not valid JSON, so each input
    // exercises both paths.
    const std::span<const std::uint8_t> bytes(data, size);
    Read<MyData>(bytes);
    Read<UserData>(bytes);
    Read<ChestData>(bytes);
    Read<ShopMechItemData>(bytes);
    Read<ArmData>(bytes);
    return 0;
}
