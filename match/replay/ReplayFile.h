#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "match/replay/Replay.h"
#include "simulation/snapshots/GameState.h"

namespace Velmor {
class GameDataHolder;
}

namespace Velmor::Gameplay {

// A replay file that cannot be read: damaged, cut short, too large, or not a replay at all.
class ReplayFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The replay file's bytes: one Protocol Buffers message (Replay.proto) and nothing else.
//
// Kept of a match: the battle record's listed fields (no content, chest, gold or flags), the
// connect and ready times, the own id, and of every frame its start state, tick, running time,
// tick gap, input reliability and lag, local inputs and received states with their inputs. Not
// kept: the frames' expected ticks, durations, times and logs, the states' receipt times and the
// bleeding numbers of a running modifier (a restored fighter works them out). A replay read back
// has those at their defaults. Values at zero are left out; they read back as zero.
class ReplayFile {
public:
    // Eight times a minute's battle.
    static constexpr std::size_t MaxFileBytes = 16u << 20;
    // Ten minutes at 60 frames a second: more than any file under MaxFileBytes holds.
    static constexpr std::size_t MaxFrames = 36'000;
    // States of every frame together: the frame's own and those received in it.
    static constexpr std::size_t MaxStates = 4 * MaxFrames;
    // A fighter's lists and a state's rival inputs: their binary forms count them in 8 bits.
    static constexpr std::size_t MaxListEntries = 255;

    // The file's bytes. The battle record's parts must not be written meanwhile (the cannon's
    // chain is built on first read: built once before, it is only read here).
    static std::string Write(const Replay& replay);
    // Throws ReplayFileError with the reason. Every list is counted before a record is built
    // from it, so a damaged file costs no more than its size says. The battle record gets the
    // content the file does not keep, as the battle set-up gives it to a battle's record.
    static Replay Read(std::string_view bytes, std::shared_ptr<const GameDataHolder> content = nullptr);
};

}  // namespace Velmor::Gameplay
