/*
 * Measures write-then-read round trips through the two serialization formats: the plain one with a
 * GameInput, and the key-based one with a record of fifty named fields. In both, writer and reader
 * share one buffer allocated before the loop, so each read decodes what the same iteration has
 * just written.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "core/serialization/Serializer.h"

using namespace Velmor;
using namespace Velmor::Serialization;

namespace {

// Aim: under 50 ns for the write and the read together.
void BM_GameInputRoundTrip(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(GameInput::SizeInBytes);
    // Writer and reader both work on this buffer, so it has to outlive them and keep its size.
    Serializer writer(buffer);
    Deserializer reader(buffer);
    GameInput input;
    input.Tick = 1234;
    input.Present = true;
    input.Hold = true;
    input.Axis2D = {0.5f, -0.25f};
    GameInput read;
    for (auto _ : state) {
        writer.Reset();
        input.Serialize(writer);
        // The reader goes back to the start as well; otherwise the second iteration would read
        // past the one input the buffer holds.
        reader.Offset = 0;
        read.Deserialize(reader);
        benchmark::DoNotOptimize(read);
        // Changes the input between iterations, so the same bytes are not written each time.
        ++input.Tick;
    }
}
BENCHMARK(BM_GameInputRoundTrip);

// Serialize and Deserialize must pick the same type for each index: multiples of 5 are strings (0,
// 5, up to 45, ten in all) and the other forty are ints.
struct FiftyFields : IKeyBasedSerializable {
    std::vector<std::string> names;
    std::vector<std::int32_t> values;
    FiftyFields() {
        for (int i = 0; i < 50; ++i) {
            names.push_back("FieldNumber" + std::to_string(i));
            values.push_back(i);
        }
    }
    void Serialize(KeyBasedSerializer& s) const override {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i % 5 == 0) {
                s.AddString(names[i], names[i]);
            } else {
                s.AddInt(names[i], values[i]);
            }
        }
    }
    void Deserialize(KeyBasedDeserializer& d) override {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i % 5 == 0) {
                // The string is read for its cost only and not stored; the int branch writes its
                // result back into values.
                benchmark::DoNotOptimize(d.ReadString(names[i], std::nullopt));
            } else {
                values[i] = d.ReadInt(names[i], 0);
            }
        }
    }
};

// Aim: under 5 us for the write and the read together.
void BM_TaggedRecord50Fields(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(16 * 1024);
    FiftyFields record;
    for (auto _ : state) {
        // Writer and reader are built anew in each iteration, so their construction is part of the
        // measured time.
        Serializer writer(buffer);
        KeyBasedSerializer k(writer);
        k.Start();
        record.Serialize(k);
        // The record has to be finished before a reader is set on the buffer.
        k.Finish();
        Deserializer reader(buffer);
        KeyBasedDeserializer r(reader);
        record.Deserialize(r);
        benchmark::DoNotOptimize(record.values.data());
    }
}
BENCHMARK(BM_TaggedRecord50Fields);

}  // namespace
