// Random bytes as a replay file: reading refuses them with a ReplayFileError or gives a replay,
// never anything else; a replay read writes back to bytes that read as the same replay again;
// and a battle record read goes through the content checks the tools run before a world is
// built from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "match/replay/ReplayFile.h"
#include "records/BattleData.h"
#include "simulation/content/ContentValidator.h"
#include "tests/support/ShippedContent.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmor::Log::SetMinimumLevel(Velmor::LogLevel::Error);
    Velmor::Testing::ShippedContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Velmor::Gameplay::ReplayFile;
    Velmor::Gameplay::Replay replay;
    try {
        replay = ReplayFile::Read(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Velmor::Gameplay::ReplayFileError&) {
        return 0;
    }
    // Read, the replay is in the form the writer keeps: a second round changes nothing.
    const std::string written = ReplayFile::Write(replay);
    if (ReplayFile::Write(ReplayFile::Read(written)) != written) {
        std::abort();
    }
    if (replay.BattleData != nullptr) {
        Velmor::ContentValidator::CheckBattleReply(*Velmor::Testing::ShippedContent(), *replay.BattleData,
                                                   "replay");
    }
    return 0;
}
