// Random bytes through every read of the bit reader, driven by the bytes themselves: no
// read may touch memory outside the buffer or fail in any way but SerializationError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/gameplay/GameInput.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/ExtendSerializer.h"
#include "core/serialization/SerializationError.h"

using namespace Velmor;
using namespace Velmor::Serialization;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One byte sets the starting offset and at least one more must be left to read.
    if (size < 2) {
        return 0;
    }
    const std::span<const std::uint8_t> ops(data, 1);
    Deserializer d(std::span<const std::uint8_t>(data + 1, size - 1));
    // Starts the reader at an offset from 0 to 7, so the same data is tried from eight positions;
    // a first byte of 13 gives 5.
    d.Offset = ops[0] % 8;
    try {
        // The step limit bounds the work per input; a SerializationError ends the loop sooner.
        for (int step = 0; step < 64; ++step) {
            // The byte that picks the read is only peeked at, so it is also the start of the data
            // that read takes. A value of 27 leaves 3 and picks ReadChar.
            switch (d.PeekByte() % 12) {
                case 0:
                    // The width comes from a byte consumed first and stays within 1 to 8: a byte
                    // of 15 asks for 8 bits.
                    d.ReadBits(1 + d.ReadByte() % 8);
                    break;
                case 1:
                    d.ReadBool();
                    break;
                case 2:
                    d.ReadShort();
                    break;
                case 3:
                    d.ReadChar();
                    break;
                case 4:
                    d.ReadInt();
                    break;
                case 5:
                    d.ReadLong();
                    break;
                case 6:
                    d.ReadFloat();
                    break;
                case 7:
                    d.ReadDouble();
                    break;
                case 8:
                    d.ReadString();
                    break;
                case 9:
                    ExtendDeserializer::ReadQuaternion(d);
                    break;
                case 10: {
                    GameInput input;
                    input.Deserialize(d);
                    // Formatting runs on whatever values were decoded, so odd but accepted input
                    // is tried there too.
                    input.ToString();
                    break;
                }
                default:
                    // Remainder 11 lands here. The peek is followed by a one-byte read so that the
                    // next step sees different data.
                    d.PeekInt();
                    d.ReadByte();
                    break;
            }
        }
    } catch (const SerializationError&) {
    }
    return 0;
}
