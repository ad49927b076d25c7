// Random bytes into the timeline, collider and bot profile readers: a ContentError or a
// value, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simulation/content/ContentError.h"
#include "simulation/contentfiles/ContentReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Velmor::ActionData action = Velmor::ContentReader::ReadActionData(text, "fuzz.json");
        // A read timeline must sample without undefined behaviour at any tick.
        Velmor::StateAtTick sample;
        for (std::int32_t tick : {-1, 0, action.Length}) {
            try {
                action.StateAtTick(tick, sample);
            } catch (const Velmor::TimelineError&) {
            }
        }
        (void)action.FirstActiveTick();
    } catch (const Velmor::ContentError&) {
    }
    try {
        Velmor::ContentReader::ReadColliderListData(text, "fuzz.json");
    } catch (const Velmor::ContentError&) {
    }
    try {
        Velmor::ContentReader::ReadBobot(text, "fuzz.json");
    } catch (const Velmor::ContentError&) {
    }
    return 0;
}
