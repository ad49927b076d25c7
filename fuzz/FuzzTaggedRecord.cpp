// Random bytes as a tagged block, read through every kind of field and a nested record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/Log.h"
#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"

using namespace Velmor;
using namespace Velmor::Serialization;

namespace {

// Reads one field of each kind and keeps only Level, Inner and Children, since the other reads
// matter just for the decoding they exercise.
struct Nested : IKeyBasedSerializable {
    std::int32_t Level = 0;
    std::unique_ptr<Nested> Inner;
    std::optional<std::vector<std::unique_ptr<Nested>>> Children;
    int depth = 0;
    void Serialize(KeyBasedSerializer& s) const override { s.AddInt("Level", Level); }
    void Deserialize(KeyBasedDeserializer& d) override {
        Level = d.ReadInt("Level", 0);
        d.ReadString("RawName", std::nullopt);
        d.ReadDateTime("ReadyAt", {});
        d.ReadBoolList("Flags");
        d.ReadIntArray("Counts", 3);
        d.ReadStringArray("Words", 2);
        // Record types nest a fixed number of levels; two are enough to reach every path.
        static thread_local int level = 0;
        // The outermost record reads its children at level 0, they read theirs at level 1, and
        // records met at level 2 read flat fields only, which bounds the recursion on hostile
        // nesting.
        if (level < 2) {
            ++level;
            try {
                Inner = d.ReadOther<Nested>("Inner");
                Children = d.ReadList<Nested>("Children");
            } catch (...) {
                // The counter outlives the input, so leaving it raised after a throw would make
                // later inputs skip the nested reads.
                --level;
                throw;
            }
            --level;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Log::SetSink(nullptr);
        return true;
    }();
    (void)quiet;
    Deserializer d(std::span<const std::uint8_t>(data, size));
    // Only SerializationError counts as a refusal; another exception type escapes and ends the run
    // as a finding.
    try {
        KeyBasedDeserializer reader(d);
        Nested record;
        record.Deserialize(reader);
        reader.ReadInt("Score", 0);
        // Asks for the key the record read as an int, now as a float.
        reader.ReadFloat("Level", 0);
        reader.ReadVector2("Axis", {});
        reader.ReadList<Nested>("Items");
        reader.ReadOther<Nested>("MechData");
    } catch (const SerializationError&) {
    }
    return 0;
}
