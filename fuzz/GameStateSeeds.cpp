// Writes seed inputs for the game-state fuzz target into a folder: states of seeded battles
// that go through every move kind, each followed by the inputs of the ticks after it, so the
// fuzzer starts from states battles really reach and plays on as they did.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/gameplay/Frame.h"
#include "core/serialization/Serializer.h"
#include "simulation/synctest/InputScript.h"
#include "tests/support/RecordedBattle.h"

using namespace Velmor;
using Simulation::InputScript;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    Log::SetMinimumLevel(LogLevel::Error);
    const std::string folder = std::string(argv[1]) + "/";
    constexpr std::int32_t Seconds = 20;
    constexpr std::int32_t Every = 37;
    constexpr std::int32_t InputTicks = 60;
    int written = 0;
    for (int kind = 0; kind < 3; ++kind) {
        InputScript p1 = kind == 2 ? InputScript::Scripted(5) : InputScript::Random(kind * 2 + 11);
        InputScript p2 = kind >= 1 ? InputScript::Scripted(kind * 7 + 3) : InputScript::Random(12);
        const Testing::RecordedBattle battle(std::move(p1), std::move(p2), Seconds);
        std::vector<std::uint8_t> buffer(1 << 16);
        for (std::int32_t at = Every; at + InputTicks <= battle.LastTick(); at += Every) {
            Serialization::Serializer writer(buffer);
            battle.States[Testing::RecordedBattle::At(at)].Serialize(writer);
            for (std::int32_t next = at + 1; next <= at + InputTicks; ++next) {
                const Gameplay::Frame& frame = battle.Frames[Testing::RecordedBattle::At(next)];
                frame.P1Input.Serialize(writer);
                frame.P2Input.Serialize(writer);
            }
            const std::string name = folder + "battle" + std::to_string(kind) + "_tick" + std::to_string(at);
            std::ofstream out(name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(buffer.data()), writer.Size());
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", name.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d seeds in %s\n", written, folder.c_str());
    return 0;
}
