/*
 * Pins the wire form of the client and server packets byte by byte and checks which damaged
 * datagrams their readers refuse. Sample builders fill inputs, states and state packets with known
 * values; Write turns a packet into bytes, which are compared as hex text, picked apart by bit
 * offset or fed to a deserializer. Sound packets must come back equal. Bad client packets must
 * throw, while ReadServerPacket must hand back an error text instead. The literal sizes and
 * offsets in the tests follow from the same layouts, so a change to an input or a state moves
 * several of them together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "match/packets/Acknowledgements.h"
#include "match/packets/ClientConnectPacket.h"
#include "match/packets/ClientHeaderPacket.h"
#include "match/packets/ClientInputPacket.h"
#include "match/packets/ClientPingPacket.h"
#include "match/packets/ServerPacketReader.h"

using namespace Velmor;
using namespace Velmor::Networking;
using Bytes = std::vector<std::uint8_t>;
using StatePacket = ServerStatePacket<GameState, GameInput>;

namespace {

// Serializes into a zero-filled buffer and trims it to the serializer's size, which counts a
// partly filled last byte as a whole one: 2057 bits give 258 bytes. The largest packet built here,
// a state with 255 inputs, takes 5273 bytes; any bigger sample still has to fit the buffer.
template <typename Packet>
Bytes Write(const Packet& packet) {
    Bytes bytes(16384);
    Serialization::Serializer serializer(bytes);
    packet.Serialize(serializer);
    bytes.resize(static_cast<std::size_t>(serializer.Size()));
    return bytes;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        // The separator goes in front of each byte but the first, so the text has no space at
        // either end and can be compared with the literals directly.
        text += text.empty() ? "" : " ";
        text += digits;
    }
    return text;
}

// `count` bits from bit `offset`, least significant first: read without the project's
// deserializer, so the layout is checked against the bytes themselves.
std::uint64_t BitsAt(const Bytes& bytes, std::size_t offset, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t bit = offset + static_cast<std::size_t>(i);
        // Bit 13, for example, is bit 5 of byte 1. Widening before the shift lets count go up to
        // 64. Nothing checks the range, so offset + count must stay within the vector's bits.
        value |= static_cast<std::uint64_t>((bytes[bit / 8] >> (bit % 8)) & 1u) << i;
    }
    return value;
}

// Only the tick varies between samples, and InputHex spells out the one for tick 100, so a change
// to a field here has to be made there too.
GameInput SampleInput(std::int32_t tick) {
    GameInput input;
    input.Tick = tick;
    input.Present = true;
    input.AttackLeft = true;
    input.Hold = true;
    input.MoveAction = PlayerAction::DashLeft;
    input.Axis2D = {0.5f, -1.0f};
    return input;
}

// All projectiles go to Player1, grenades at even and rockets at odd indices. The result must pass
// the playability check in ReadServerPacket, because the tests expect a packet built on it to be
// taken unless they spoil a field themselves.
GameState SampleState(std::size_t projectiles) {
    GameState state;
    state.Tick = 321;
    state.Player1 = PlayerSnapshot::EmptySnapshot();
    state.Player1.Id = 1;
    state.Player2 = PlayerSnapshot::EmptySnapshot();
    state.Player2.Id = 2;
    for (std::size_t i = 0; i < projectiles; ++i) {
        EmissionSnapshot grenade;
        grenade.EmissionType = i % 2 == 0 ? EmissionType::Grenade : EmissionType::Rocket;
        grenade.ActionStartTick = 300;
        grenade.Index = static_cast<std::int32_t>(i);
        grenade.StartPosition = {0.25f, 1.0f, -0.5f};
        grenade.StartTick = 301;
        grenade.DeathTick = 400;
        grenade.PlayerAction = PlayerAction::GrenadeAttack;
        grenade.Speed = {0.0f, 2.0f, 3.0f};
        state.Player1.Emissions.push_back(grenade);
    }
    return state;
}

StatePacket SampleStatePacket(std::size_t projectiles, std::size_t inputs) {
    StatePacket packet;
    packet.GameId = 0x2A;
    packet.Sequence = 7;
    packet.Ack = 40;
    // Only bit 31 is set, which with Ack 40 stands for packet 8 (40 - 1 - 31) and goes out as 00
    // 00 00 80.
    packet.AckBits = std::numeric_limits<std::int32_t>::min();
    packet.LastMessageSequence = 99;
    packet.State = SampleState(projectiles);
    for (std::size_t i = 0; i < inputs; ++i) {
        packet.Inputs.push_back(SampleInput(322 + static_cast<std::int32_t>(i)));
    }
    // The count is a single byte, so inputs may be at most 255: 256 would wrap to 0 while Inputs
    // held 256 entries.
    packet.InputsCount = static_cast<std::uint8_t>(inputs);
    return packet;
}

ServerPacketRead<GameState, GameInput> Read(const Bytes& bytes) {
    return ReadServerPacket<GameState, GameInput>(bytes);
}

// SampleInput(100) on the wire, 20 bytes: the tick in four (0x64 first), six one-byte fields, the
// axis values 0.5 (00 00 00 3f) and -1 (00 00 80 bf), then two bytes that are zero for this
// sample.
const char* const InputHex = "64 00 00 00 01 01 00 00 01 03 00 00 00 3f 00 00 80 bf 00 00";

// Numbers are little-endian, and each packet starts with a kind byte, a four-byte game id and a
// four-byte player id; a connect packet has game id -1. Its session id is a length in UTF-16 units
// followed by the units, so the two UTF-8 bytes c3 a9 become one unit, e9 00. An absent id is
// written as length -1.
TEST(PacketForm, ClientPacketsHaveTheirExactBytes) {
    ClientPingPacket ping(7, 9);
    ping.Id = 0x11223344;
    ping.Time = 0x0102030405060708;
    ClientInputPacket<GameInput> input(7, 9);
    input.Sequence = 5;
    // One less than the messages below, so number 12 must not show up in the bytes.
    input.MessageCount = 2;
    input.Messages = {{10, SampleInput(100)}, {11, SampleInput(100)}, {12, SampleInput(100)}};

    struct Case {
        const char* name;
        Bytes bytes;
        std::string hex;
    };
    const std::vector<Case> cases{
        {"connect without session id", Write(ClientConnectPacket(0x01020304, std::nullopt)),
         "00 ff ff ff ff 04 03 02 01 ff ff ff ff"},
        {"connect with session id", Write(ClientConnectPacket(9, "ab")),
         "00 ff ff ff ff 09 00 00 00 02 00 00 00 61 00 62 00"},
        {"connect with a session id beyond ASCII", Write(ClientConnectPacket(9, "\xc3\xa9")),
         "00 ff ff ff ff 09 00 00 00 01 00 00 00 e9 00"},
        {"game start acknowledgement", Write(ClientGameStartAckPacket(7, 9)), "01 07 00 00 00 09 00 00 00"},
        {"ready", Write(ClientReadyPacket(0, 9)), "02 00 00 00 00 09 00 00 00"},
        {"ping", Write(ping), "03 07 00 00 00 09 00 00 00 44 33 22 11 08 07 06 05 04 03 02 01"},
        // Only the counted messages go out, each its number then the 20-byte input.
        {"input", Write(input),
         std::string("04 07 00 00 00 09 00 00 00 05 00 00 00 02 0a 00 00 00 ") + InputHex + " 0b 00 00 00 " +
             InputHex},
        {"disconnect", Write(ClientDisconnectPacket(7, 9)), "05 07 00 00 00 09 00 00 00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(c.bytes), c.hex) << c.name;
    }
    // Nine header bytes and the four-byte length make 13. The ping adds a four-byte id and an
    // eight-byte time to the nine, which makes 21.
    EXPECT_EQ(Write(ClientConnectPacket(9, std::nullopt)).size(), 13u);
    EXPECT_EQ(Write(ping).size(), 21u);
}

// The size is 14 bytes up to and including the message count, then 24 for each message (a
// four-byte number and the 20-byte input): 14 + 50 * 24 = 1214.
TEST(PacketForm, FiftyMessagesMakeTheLargestInputPacket) {
    ClientInputPacket<GameInput> packet(3, 4);
    for (std::int32_t i = 0; i < ClientInputPacket<GameInput>::MaxMessages; ++i) {
        packet.Messages.emplace_back(i, SampleInput(i));
    }
    packet.MessageCount = static_cast<std::uint8_t>(packet.Messages.size());
    const Bytes bytes = Write(packet);
    EXPECT_EQ(bytes.size(), 1214u);

    Serialization::Deserializer reader(bytes);
    EXPECT_EQ(ClientInputPacket<GameInput>::FromDeserializer(reader), packet);
    // Offset counts bits, so this shows that the reader stopped exactly at the packet's end.
    EXPECT_EQ(reader.Offset, 1214 * 8);
}

TEST(PacketForm, ServerPacketsHaveTheirExactBytes) {
    ServerConnectAckPacket connect;
    connect.GameId = 0x2A;
    ServerPingPacket ping;
    ping.Id = -2;
    EXPECT_EQ(Hex(Write(connect)), "00 2a 00 00 00");
    EXPECT_EQ(Hex(Write(ServerReadyAckPacket{})), "01");
    EXPECT_EQ(Hex(Write(ping)), "03 fe ff ff ff");

    ServerGameStartPacket<GameState> start;
    start.StartTime = 0x0000018B'CFE56800;
    start.State = SampleState(0);
    const Bytes bytes = Write(start);
    // One kind byte and the eight-byte start time come before the 151-byte state. This has to be
    // an ASSERT, because the iterators below would run past the end of a shorter vector.
    ASSERT_EQ(bytes.size(), 9u + 151u);
    EXPECT_EQ(Hex(Bytes(bytes.begin(), bytes.begin() + 9)), "02 00 68 e5 cf 8b 01 00 00");
    EXPECT_EQ(Bytes(bytes.begin() + 9, bytes.end()), Write(start.State));
}

// The 22 bytes besides the state are a kind byte, five four-byte numbers and the input count.
// Without projectiles everything is byte-aligned, so the last byte is the count itself.
TEST(PacketForm, StatePacketWithoutProjectilesEndsWithItsCountByte) {
    const Bytes none = Write(SampleStatePacket(0, 0));
    ASSERT_EQ(none.size(), 22u + 151u);
    EXPECT_EQ(Hex(Bytes(none.begin(), none.begin() + 21)),
              "04 2a 00 00 00 07 00 00 00 28 00 00 00 00 00 00 80 63 00 00 00");
    EXPECT_EQ(none.back(), 0);
}

// Each projectile record starts with a 1-bit field, so the input count and the inputs after a
// state with k projectiles sit k bits (modulo 8) off byte alignment.
TEST(PacketForm, StatePacketInputsFollowTheStateBitForBit) {
    struct Case {
        std::size_t projectiles;
        std::size_t size;
    };
    // With one projectile there are 172 * 8 + 353 bits before the count, 8 for it and 2 * 160 for
    // the inputs: 2057 bits, so 258 bytes. Eight projectiles land on a byte boundary again, 4528
    // bits or exactly 566 bytes.
    for (const Case& c : {Case{1, 258}, Case{3, 346}, Case{8, 566}}) {
        SCOPED_TRACE(std::to_string(c.projectiles) + " projectiles");
        const StatePacket packet = SampleStatePacket(c.projectiles, 2);
        const Bytes bytes = Write(packet);
        EXPECT_EQ(bytes.size(), c.size);

        // A projectile takes 353 bits, which is 44 bytes and one bit. With three of them the count
        // starts at bit 2435, bit 3 of byte 304.
        const std::size_t countAt = (21 + 151) * 8 + 353 * c.projectiles;
        EXPECT_EQ(countAt % 8, c.projectiles % 8);
        EXPECT_EQ(BitsAt(bytes, countAt, 8), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            // Written alone, an input is 20 aligned bytes; the same bytes must turn up at the
            // shifted place, 8 bits past the start of the count and 160 bits further for the
            // second input.
            const Bytes expected = Write(packet.Inputs[i]);
            for (std::size_t b = 0; b < expected.size(); ++b) {
                ASSERT_EQ(BitsAt(bytes, countAt + 8 + 160 * i + 8 * b, 8), expected[b])
                    << "input " << i << " byte " << b;
            }
        }

        const auto read = Read(bytes);
        // Stops before the dereference below if the read failed, and prints the reason.
        ASSERT_TRUE(read.Packet) << read.Error;
        EXPECT_EQ(std::get<StatePacket>(*read.Packet), packet);
    }
}

TEST(PacketForm, ClientPacketsReadBackAsAServerReadsThem) {
    ClientPingPacket ping(7, 9);
    ping.Id = 3;
    ping.Time = -5;
    ClientInputPacket<GameInput> input(7, 9);
    input.Sequence = 5;
    input.MessageCount = 1;
    input.Messages = {{10, SampleInput(100)}};
    // Each case writes a packet, reads it back through FromDeserializer and compares.
    const auto roundTrip = [](const auto& packet) {
        const Bytes bytes = Write(packet);
        Serialization::Deserializer reader(bytes);
        // The parameter is a const reference, so decay strips it to the plain packet type whose
        // static reader is called.
        const auto read = std::decay_t<decltype(packet)>::FromDeserializer(reader);
        // Equality alone would miss a reader that leaves bytes unread, so the bit offset is
        // checked as well.
        return read == packet && reader.Offset == static_cast<std::int32_t>(bytes.size() * 8);
    };
    EXPECT_TRUE(roundTrip(ClientConnectPacket(9, "session-1")));
    EXPECT_TRUE(roundTrip(ClientConnectPacket(9, std::nullopt)));
    EXPECT_TRUE(roundTrip(ClientGameStartAckPacket(7, 9)));
    EXPECT_TRUE(roundTrip(ClientReadyPacket(7, 9)));
    EXPECT_TRUE(roundTrip(ping));
    EXPECT_TRUE(roundTrip(input));
    EXPECT_TRUE(roundTrip(ClientDisconnectPacket(7, 9)));
}

// A reader is bounded by the datagram: every cut of a valid packet is refused, never read on
// from whatever follows it in memory, and a packet of another kind is not taken for its own.
TEST(PacketForm, ShortOrForeignClientPacketsAreRefused) {
    ClientInputPacket<GameInput> input(7, 9);
    input.MessageCount = 2;
    input.Messages = {{10, SampleInput(100)}, {11, SampleInput(101)}};
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(Serialization::Deserializer&)> read;
    };
    const std::vector<Case> cases{
        {"connect", Write(ClientConnectPacket(9, "abc")),
         [](auto& d) { ClientConnectPacket::FromDeserializer(d); }},
        {"ready", Write(ClientReadyPacket(7, 9)), [](auto& d) { ClientReadyPacket::FromDeserializer(d); }},
        {"ping", Write(ClientPingPacket(7, 9)), [](auto& d) { ClientPingPacket::FromDeserializer(d); }},
        {"input", Write(input), [](auto& d) { ClientInputPacket<GameInput>::FromDeserializer(d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes memory = c.bytes;
        // The 64 zero bytes keep an overread inside the allocation, where it shows up as a missing
        // exception. The span handed to the reader ends at size, from 0 up to one byte short of
        // the whole packet.
        memory.resize(memory.size() + 64, 0);
        for (std::size_t size = 0; size < c.bytes.size(); ++size) {
            Serialization::Deserializer reader(std::span<const std::uint8_t>(memory).first(size));
            EXPECT_THROW(c.read(reader), Serialization::SerializationError) << size << " bytes";
        }
    }
    // Ready and disconnect packets are both nine bytes long, so only the kind byte, 02 against 05,
    // can tell them apart.
    const Bytes ready = Write(ClientReadyPacket(7, 9));
    Serialization::Deserializer reader(ready);
    EXPECT_THROW(ClientDisconnectPacket::FromDeserializer(reader), Serialization::SerializationError);

    // 255 messages counted, one present.
    Bytes absurd = Write(input);
    // Byte 13 is the message count: the kind, the two ids and the sequence fill bytes 0 to 12.
    absurd[13] = 255;
    Serialization::Deserializer absurdReader(absurd);
    EXPECT_THROW(ClientInputPacket<GameInput>::FromDeserializer(absurdReader),
                 Serialization::SerializationError);
}

TEST(PacketForm, TheClientTakesOnlySoundServerDatagrams) {
    const Bytes state = Write(SampleStatePacket(3, 2));
    Bytes inMemory = state;
    inMemory.resize(10240, 0x00);

    Bytes unknown = state;
    unknown[0] = 9;
    StatePacket unplayable = SampleStatePacket(0, 0);
    unplayable.State.Player2.Health = std::numeric_limits<float>::infinity();
    StatePacket countsMore = SampleStatePacket(0, 255);
    Bytes inputsPastEnd = Write(countsMore);
    // Leaves 173 + 3 * 20 = 233 bytes, room for three inputs, while the count byte still says 255.
    inputsPastEnd.resize(Write(SampleStatePacket(0, 3)).size());
    ServerGameStartPacket<GameState> start;
    start.State = SampleState(0);
    // All four parts are finite but the length is 0, so this reaches the unit-length check.
    start.State.Player1.Rotation = btQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
    Bytes withTrailer = Write(ServerReadyAckPacket{});
    withTrailer.push_back(0x55);
    // The cases hold spans, which own nothing, so the bytes they view need named vectors that
    // outlive the loop.
    const Bytes unplayableBytes = Write(unplayable);
    const Bytes startBytes = Write(start);
    // Kind byte 0, then two of the game id's four bytes.
    const Bytes shortAck{0, 1, 0};

    struct Case {
        const char* name;
        std::span<const std::uint8_t> datagram;
        std::string error;  // empty: taken
    };
    const std::vector<Case> cases{
        {"empty", {}, "packet with 0 size"},
        {"whole state", state, ""},
        // The rest of the state is still in the buffer, past the received length.
        {"state one byte short", std::span<const std::uint8_t>(inMemory).first(state.size() - 1),
         "State packet: "},
        {"unknown kind", unknown, "unknown packet kind 9"},
        {"state that cannot be played", unplayableBytes,
         "State packet with a state that cannot be played: Player2: Fighter holds a number that is not "
         "finite"},
        {"inputs counted past the end", inputsPastEnd, "State packet: State packet inputs: 255 counted"},
        {"game start with a state that cannot be played", startBytes,
         "GameStart packet with a state that cannot be played: Player1: Fighter rotation is not of unit "
         "length"},
        {"connect acknowledgement cut short", shortAck, "ConnectAck packet: "},
        {"bytes after a whole packet", withTrailer, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ReadServerPacket<GameState, GameInput>(c.datagram);
        if (c.error.empty()) {
            EXPECT_TRUE(read.Packet) << read.Error;
        } else {
            EXPECT_FALSE(read.Packet);
            // Only the beginning is compared, so the detail after the prefix may vary. An error
            // shorter than the prefix still fails, since substr then returns less text.
            EXPECT_EQ(read.Error.substr(0, c.error.size()), c.error);
        }
    }
}

TEST(PacketForm, TextFormsForLogs) {
    EXPECT_EQ(ClientConnectPacket(5, "x").Header.ToString(), "Type: Connect GameId: -1 PlayerId: 5");
    // A kind value without a name is printed as its number.
    ClientPacketHeader stray(static_cast<ClientPacketType>(77), 3, 4);
    EXPECT_EQ(stray.ToString(), "Type: 77 GameId: 3 PlayerId: 4");

    ClientInputPacket<GameInput> packet(1, 2);
    packet.Sequence = 12;
    packet.Messages = {{40, {}}, {41, {}}, {42, {}}};
    // Two of the three messages are counted, so 42 stays out of the text; with a count of 0 only
    // the sequence and the arrow remain.
    packet.MessageCount = 2;
    EXPECT_EQ(packet.ToString(), "[12] => 40, 41");
    packet.MessageCount = 0;
    EXPECT_EQ(packet.ToString(), "[12] => ");
}

// The ack itself is reported first, then bit i stands for ack - 1 - i, lowest bit first: ack 5
// with bits 0x5 gives 5, then 4 and 2. A negative ack reports nothing, whatever the bits say.
TEST(PacketForm, AckBitsAcknowledgeThePacketsBeforeAck) {
    struct Case {
        std::int32_t ack;
        std::uint32_t bits;
        std::vector<std::int32_t> acknowledged;
    };
    const std::vector<Case> cases{
        {10, 0x1u, {10, 9}},
        {40, 0x80000000u, {40, 8}},
        {40, 0x0u, {40}},
        {5, 0x5u, {5, 4, 2}},
        {-1, 0xFFFFFFFFu, {}},
        {-7, 0x1u, {}},
        // Nothing below packet 0 exists.
        {1, 0xFFFFFFFFu, {1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> acknowledged;
        // The table keeps the bits unsigned so that 0x80000000 can be written plainly; the cast
        // keeps the pattern and gives the signed type that packets carry.
        ForEachAcknowledged(c.ack, static_cast<std::int32_t>(c.bits),
                            [&](std::int32_t n) { acknowledged.push_back(n); });
        EXPECT_EQ(acknowledged, c.acknowledged) << "ack " << c.ack << " bits " << c.bits;
    }
}

}  // namespace
