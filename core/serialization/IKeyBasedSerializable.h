#pragma once

namespace Velmor::Serialization {

class KeyBasedSerializer;
class KeyBasedDeserializer;

// A record kept in the tagged format. It writes only its own entries; whoever holds it
// writes the block or group around them. Readable records are default-constructible.
class IKeyBasedSerializable {
public:
    virtual ~IKeyBasedSerializable() = default;
    virtual void Serialize(KeyBasedSerializer& serializer) const = 0;
    virtual void Deserialize(KeyBasedDeserializer& deserializer) = 0;
};

}  // namespace Velmor::Serialization
