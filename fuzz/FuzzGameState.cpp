// Random bytes as a server or replay state, followed by inputs: reading and validation must
// reject or accept, never crash; an accepted state writes back to the bytes it was read from;
// a world refuses it with a reason or restores it and ticks on without throwing; and the same
// bytes restored into a world with another past give the same states.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/Log.h"
#include "core/gameplay/Frame.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "simulation/snapshots/GameStateValidator.h"
#include "simulation/world/Game.h"
#include "tests/support/ShippedContent.h"

namespace {

using namespace Velmor;

constexpr std::int32_t Ticks = 60;
// The second world is compared this long: a leftover shows within a few ticks.
constexpr std::int32_t ComparedTicks = 8;

// Two worlds for the whole run, one of which idles a few ticks before each restore: a restore
// from bytes must not depend on what a world held before. A mismatch found this way may need
// the inputs run before it to show again: run the corpus with the failing input last.
struct Worlds {
    std::unique_ptr<BattleData> Battle = Testing::ShippedBattle();
    Game First{*Battle};
    Game Second{*Battle};
};

Worlds& TheWorlds() {
    static Worlds worlds;
    return worlds;
}

void CheckWritesBack(const GameState& state, std::size_t size) {
    std::vector<std::uint8_t> again(size + 8);
    Serialization::Serializer writer(again);
    state.Serialize(writer);
    // Flags are written as 1, the hit-volume count as 4, and some states' forms leave fields
    // out, so the first write normalises the input; writing what it reads back must give the
    // same bytes again.
    const std::span<const std::uint8_t> written = std::span<const std::uint8_t>(again).first(writer.Size());
    Serialization::Deserializer second(written);
    GameState reread;
    if (GameStateValidator::Read(second, reread)) {
        std::abort();
    }
    std::vector<std::uint8_t> third(again.size());
    Serialization::Serializer rewriter(third);
    reread.Serialize(rewriter);
    if (rewriter.Size() != writer.Size() || !std::equal(written.begin(), written.end(), third.begin())) {
        std::abort();
    }
}

std::vector<std::uint8_t> Bytes(const GameState& state) {
    std::vector<std::uint8_t> buffer(1 << 16);
    Serialization::Serializer writer(buffer);
    state.Serialize(writer);
    buffer.resize(static_cast<std::size_t>(writer.Size()));
    return buffer;
}

// The inputs after the state, a pair per tick; idle once they run out.
GameInput NextInput(Serialization::Deserializer& reader) {
    GameInput input;
    try {
        input.Deserialize(reader);
    } catch (const Serialization::SerializationError&) {
        input = GameInput{};
    }
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Restored pools that grow warn once per object; the run would drown in it.
    Log::SetMinimumLevel(LogLevel::Error);
    TheWorlds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Serialization::Deserializer reader(bytes);
    GameState state;
    if (GameStateValidator::Read(reader, state)) {
        return 0;
    }
    CheckWritesBack(state, size);

    Worlds& worlds = TheWorlds();
    Gameplay::GameTime time;
    time.CurrentTick = state.Tick;
    try {
        worlds.First.SyncState(state, time);
    } catch (const std::invalid_argument&) {
        // Refused with its reason: the world stays as it was.
        return 0;
    }
    Gameplay::Frame frame;
    frame.Time = time;
    for (std::int32_t idle = 0; idle < state.Tick % 4; ++idle) {
        ++frame.Time.CurrentTick;
        worlds.Second.Tick(frame);
    }
    worlds.Second.SyncState(state, time);

    for (std::int32_t tick = 1; tick <= Ticks; ++tick) {
        frame.Time.CurrentTick = state.Tick + tick;
        frame.P1Input = NextInput(reader);
        frame.P2Input = NextInput(reader);
        worlds.First.Tick(frame);
        if (tick <= ComparedTicks) {
            worlds.Second.Tick(frame);
            if (Bytes(worlds.First.State()) != Bytes(worlds.Second.State())) {
                std::abort();
            }
        }
    }
    return 0;
}
