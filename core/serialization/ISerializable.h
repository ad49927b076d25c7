#pragma once

namespace Velmor::Serialization {

class Serializer;
class Deserializer;

// A record with a plain binary form: it writes its fields in a fixed order and reads them
// back in the same order.
class ISerializable {
public:
    virtual ~ISerializable() = default;
    virtual void Serialize(Serializer& serializer) const = 0;
    virtual void Deserialize(Deserializer& deserializer) = 0;

    // No state of its own: lets the value records default their comparison.
    bool operator==(const ISerializable&) const = default;
};

}  // namespace Velmor::Serialization
