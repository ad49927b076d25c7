#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/EnumNames.h"
#include "core/gameplay/PlayerAction.h"
#include "core/math/Vector2.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/ExtendSerializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"

// The paths over a snapshot record. Each record lists its fields once, in the order of its binary
// form, in a static VisitFields(self, fields); the visitors below walk that list to write the
// record, read it, dump it one field a line and give every field read from outside the checks its
// kind calls for. A field added to the list is written, read, dumped and checked.
//
// The kinds: Int (a plain 32-bit number), Tick (a tick number), Float, Reach (a float that places or
// pushes), Vector3 (a place, speed or direction), Quaternion, Vector2, Bool, Action (a PlayerAction in
// 8 bits), Byte (another enumeration, or the low 8 bits of a number), IntEnum (an enumeration in 32
// bits), Bit (the lowest bit of a number), Record and List (a nested record, a list of them behind an
// 8-bit count) and Flags (a list of flags written as a fixed number of them). A field that is not
// on the wire for this record (`onWire` false) keeps its default when read and is not written.
namespace Velmor::SnapshotFields {

namespace Detail {

template <class E>
std::uint8_t LowByte(E value) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)) & 0xFFu);
}

template <class E>
std::int64_t Number(E value) {
    if constexpr (std::is_enum_v<E>) {
        return static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value));
    } else {
        return static_cast<std::int64_t>(value);
    }
}

}  // namespace Detail

// Writes a record's binary form.
class Writer {
public:
    explicit Writer(Serialization::Serializer& out) : out(out) {}

    void Int(const char*, std::int32_t value, bool onWire = true) {
        if (onWire) {
            out.AddInt(value);
        }
    }
    void Tick(const char* name, std::int32_t value, bool onWire = true) { Int(name, value, onWire); }
    void Float(const char*, float value, bool onWire = true) {
        if (onWire) {
            out.AddFloat(value);
        }
    }
    void Reach(const char* name, float value, bool onWire = true) { Float(name, value, onWire); }
    void Vector3(const char*, const btVector3& value, bool onWire = true) {
        if (onWire) {
            Serialization::ExtendSerializer::AddVector3(out, value);
        }
    }
    void Quaternion(const char*, const btQuaternion& value, bool onWire = true) {
        if (onWire) {
            Serialization::ExtendSerializer::AddQuaternion(out, value);
        }
    }
    void Vector2(const char*, Velmor::Vector2 value, bool onWire = true) {
        if (onWire) {
            Serialization::ExtendSerializer::AddVector2(out, value);
        }
    }
    void Bool(const char*, bool value, bool onWire = true) {
        if (onWire) {
            out.AddBool(value);
        }
    }
    template <class E>
    void Byte(const char*, E value, bool onWire = true) {
        if (onWire) {
            out.AddByte(Detail::LowByte(value));
        }
    }
    void Action(const char* name, PlayerAction value, bool onWire = true) { Byte(name, value, onWire); }
    template <class E>
    void IntEnum(const char*, E value, bool onWire = true) {
        if (onWire) {
            out.AddInt(static_cast<std::int32_t>(value));
        }
    }
    void Bit(const char*, std::int32_t value, bool onWire = true) {
        if (onWire) {
            out.WriteBits(static_cast<std::uint8_t>(value & 1), 1);
        }
    }
    template <class R>
    void Record(const char*, const R& record, bool onWire = true) {
        if (onWire) {
            R::VisitFields(record, *this);
        }
    }
    // Counts travel as 8 bits: a longer list cannot be written and throws SerializationError
    // rather than wrapping the count.
    template <class R>
    void List(const char* name, const std::vector<R>& list) {
        if (list.size() > 255) {
            throw Serialization::SerializationError(std::string("Too many ") + name +
                                                    " for a snapshot: " + std::to_string(list.size()));
        }
        out.AddByte(static_cast<std::uint8_t>(list.size()));
        for (const R& record : list) {
            R::VisitFields(record, *this);
        }
    }
    // Always `count` flags, whatever the list holds.
    void Flags(const char*, const std::vector<bool>& flags, std::size_t count) {
        out.AddByte(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            out.AddBool(i < flags.size() && flags[i]);
        }
    }

private:
    Serialization::Serializer& out;
};

// Reads a record's binary form into a record reset to its defaults. Enumerations are taken as
// they come: whoever applies the record checks them.
class Reader {
public:
    explicit Reader(Serialization::Deserializer& in) : in(in) {}

    template <class R>
    void Read(R& record) {
        record = R{};
        R::VisitFields(record, *this);
    }

    void Int(const char*, std::int32_t& value, bool onWire = true) {
        if (onWire) {
            value = in.ReadInt();
        }
    }
    void Tick(const char* name, std::int32_t& value, bool onWire = true) { Int(name, value, onWire); }
    void Float(const char*, float& value, bool onWire = true) {
        if (onWire) {
            value = in.ReadFloat();
        }
    }
    void Reach(const char* name, float& value, bool onWire = true) { Float(name, value, onWire); }
    void Vector3(const char*, btVector3& value, bool onWire = true) {
        if (onWire) {
            value = Serialization::ExtendDeserializer::ReadVector3(in);
        }
    }
    void Quaternion(const char*, btQuaternion& value, bool onWire = true) {
        if (onWire) {
            value = Serialization::ExtendDeserializer::ReadQuaternion(in);
        }
    }
    void Vector2(const char*, Velmor::Vector2& value, bool onWire = true) {
        if (onWire) {
            value = Serialization::ExtendDeserializer::ReadVector2(in);
        }
    }
    void Bool(const char*, bool& value, bool onWire = true) {
        if (onWire) {
            value = in.ReadBool();
        }
    }
    template <class E>
    void Byte(const char*, E& value, bool onWire = true) {
        if (onWire) {
            value = static_cast<E>(in.ReadByte());
        }
    }
    void Action(const char* name, PlayerAction& value, bool onWire = true) { Byte(name, value, onWire); }
    template <class E>
    void IntEnum(const char*, E& value, bool onWire = true) {
        if (onWire) {
            value = static_cast<E>(in.ReadInt());
        }
    }
    void Bit(const char*, std::int32_t& value, bool onWire = true) {
        if (onWire) {
            value = in.ReadBits(1);
        }
    }
    template <class R>
    void Record(const char*, R& record, bool onWire = true) {
        if (onWire) {
            Read(record);
        }
    }
    // A count is at most 255, so no list grows large before the data runs out.
    template <class R>
    void List(const char*, std::vector<R>& list) {
        list.resize(in.ReadByte());
        for (R& record : list) {
            Read(record);
        }
    }
    void Flags(const char*, std::vector<bool>& flags, std::size_t) {
        flags.resize(in.ReadByte());
        for (std::size_t i = 0; i < flags.size(); ++i) {
            flags[i] = in.ReadBool();
        }
    }

private:
    Serialization::Deserializer& in;
};

// Writes a record one field a line, "Player1.State.StartTick 120", enumerations by name. Fields
// that are not on the wire are written too: an in-memory record shows all it holds.
class Dump {
public:
    Dump(std::ostream& out, std::string path) : out(out), path(std::move(path)) { out.precision(9); }

    void Int(const char* name, std::int32_t value, bool = true) { Line(name) << value << '\n'; }
    void Tick(const char* name, std::int32_t value, bool = true) { Int(name, value); }
    void Float(const char* name, float value, bool = true) { Line(name) << value << '\n'; }
    void Reach(const char* name, float value, bool = true) { Float(name, value); }
    void Vector3(const char* name, const btVector3& v, bool = true) {
        Line(name) << '(' << v.x() << ", " << v.y() << ", " << v.z() << ")\n";
    }
    void Quaternion(const char* name, const btQuaternion& q, bool = true) {
        Line(name) << '(' << q.x() << ", " << q.y() << ", " << q.z() << ", " << q.w() << ")\n";
    }
    void Vector2(const char* name, Velmor::Vector2 v, bool = true) {
        Line(name) << '(' << v.x << ", " << v.y << ")\n";
    }
    void Bool(const char* name, bool value, bool = true) { Line(name) << value << '\n'; }
    template <class E>
    void Byte(const char* name, E value, bool = true) {
        if constexpr (std::is_enum_v<E>) {
            const std::string_view known = EnumName(value);
            if (!known.empty()) {
                Line(name) << known << '\n';
                return;
            }
        }
        Line(name) << Detail::Number(value) << '\n';
    }
    void Action(const char* name, PlayerAction value, bool = true) { Byte(name, value); }
    template <class E>
    void IntEnum(const char* name, E value, bool = true) {
        Byte(name, value);
    }
    void Bit(const char* name, std::int32_t value, bool = true) { Int(name, value); }
    template <class R>
    void Record(const char* name, const R& record, bool = true) {
        Dump inner(out, Path(name));
        R::VisitFields(record, inner);
    }
    template <class R>
    void List(const char* name, const std::vector<R>& list) {
        Line(name) << list.size() << '\n';
        for (std::size_t i = 0; i < list.size(); ++i) {
            Dump inner(out, Path(name) + "[" + std::to_string(i) + "]");
            R::VisitFields(list[i], inner);
        }
    }
    void Flags(const char* name, const std::vector<bool>& flags, std::size_t) {
        std::ostream& line = Line(name);
        for (std::size_t i = 0; i < flags.size(); ++i) {
            line << (i == 0 ? "" : " ") << flags[i];
        }
        line << '\n';
    }

private:
    std::string Path(const char* name) const { return path.empty() ? std::string(name) : path + "." + name; }
    std::ostream& Line(const char* name) { return out << Path(name) << ' '; }

    std::ostream& out;
    std::string path;
};

// The checks each field of a record from outside gets by its kind, whether or not it is on the
// wire (an in-memory record is checked whole): numbers finite, places and pushes within `reach`,
// ticks within ±`maxTick`, actions that exist. The first fault is kept, named by the record's
// Label and the field: "State holds a number out of reach (knock back factor)".
class Check {
public:
    Check(std::string label, float reach, std::int32_t maxTick)
        : label(std::move(label)), reach(reach), maxTick(maxTick) {}

    std::optional<std::string> Fault;

    void Int(const char*, std::int32_t, bool = true) {}
    void Tick(const char* name, std::int32_t value, bool = true) {
        if (value < -maxTick || value > maxTick) {
            Fail(label + " " + Words(name) + " out of range: " + std::to_string(value));
        }
    }
    void Float(const char* name, float value, bool = true) {
        if (!std::isfinite(value)) {
            Fail(label + " holds a number that is not finite (" + Words(name) + ")");
        }
    }
    void Reach(const char* name, float value, bool = true) {
        Float(name, value);
        if (std::isfinite(value) && !(std::fabs(value) <= reach)) {
            Fail(label + " holds a number out of reach (" + Words(name) + ")");
        }
    }
    void Vector3(const char* name, const btVector3& v, bool = true) {
        for (float component : {v.x(), v.y(), v.z()}) {
            Reach(name, component);
        }
    }
    void Quaternion(const char* name, const btQuaternion& q, bool = true) {
        for (float component : {q.x(), q.y(), q.z(), q.w()}) {
            Float(name, component);
        }
    }
    void Vector2(const char* name, Velmor::Vector2 v, bool = true) {
        Float(name, v.x);
        Float(name, v.y);
    }
    void Bool(const char*, bool, bool = true) {}
    template <class E>
    void Byte(const char*, E, bool = true) {}
    void Action(const char* name, PlayerAction value, bool = true) {
        if (!IsDefined<PlayerAction>(Detail::Number(value))) {
            Fail(label + " " + Words(name) + " is not an action: " + std::to_string(Detail::Number(value)));
        }
    }
    template <class E>
    void IntEnum(const char*, E, bool = true) {}
    void Bit(const char*, std::int32_t, bool = true) {}
    template <class R>
    void Record(const char*, const R& record, bool = true) {
        Check inner(R::Label, reach, maxTick);
        R::VisitFields(record, inner);
        if (inner.Fault) {
            Fail(*inner.Fault);
        }
    }
    template <class R>
    void List(const char*, const std::vector<R>& list) {
        for (const R& record : list) {
            Record("", record);
        }
    }
    void Flags(const char*, const std::vector<bool>&, std::size_t) {}

private:
    void Fail(std::string why) {
        if (!Fault) {
            Fault = std::move(why);
        }
    }
    // "KnockBackFactor" as "knock back factor".
    static std::string Words(const char* name) {
        std::string words;
        for (const char* c = name; *c != '\0'; ++c) {
            const bool upper = *c >= 'A' && *c <= 'Z';
            if (upper && c != name && c[-1] >= 'a' && c[-1] <= 'z') {
                words += ' ';
            }
            words += upper ? static_cast<char>(*c - 'A' + 'a') : *c;
        }
        return words;
    }

    std::string label;
    float reach;
    std::int32_t maxTick;
};

template <class R>
void Write(const R& record, Serialization::Serializer& serializer) {
    Writer writer(serializer);
    R::VisitFields(record, writer);
}

template <class R>
void Read(R& record, Serialization::Deserializer& deserializer) {
    Reader reader(deserializer);
    reader.Read(record);
}

}  // namespace Velmor::SnapshotFields
