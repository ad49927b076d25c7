/*
 * Turns outside data into filled records and reports failures as results instead of exceptions.
 * The text form of Fill parses and passes the node to the node form, which calls the record's own
 * SetData; Read wraps raw bytes in two readers and calls Deserialize. Nothing is rolled back on
 * failure, so a record keeps the fields assigned before the error.
 */
#include "records/ServerData.h"

#include <new>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/serialization/Deserializer.h"
#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/SerializationError.h"

namespace Velmor {

void ServerData::Deserialize(Serialization::KeyBasedDeserializer&) {
    throw std::logic_error("Deserialize is not implemented for this record");
}

void ServerData::Serialize(Serialization::KeyBasedSerializer&) const {
    throw std::logic_error("Serialize is not implemented for this record");
}

// Does nothing, so a record without its own SetData accepts a node and stays unchanged, and an
// override may call this first.
void ServerData::SetData(const JsonNode&) {}

FillResult RecordFill::Fill(ServerData& record, std::string_view jsonText) {
    try {
        const auto document = JsonNode::Parse(jsonText);
        return Fill(record, JsonNode(*document));
    } catch (const std::exception& error) {
        // Reports text that does not parse; an exception from SetData has already become a result
        // in the node form of Fill.
        return {false, error.what()};
    }
}

FillResult RecordFill::Fill(ServerData& record, const JsonNode& node) {
    try {
        record.SetData(node);
        return {};
    } catch (const RecordError& error) {
        return {false, error.what()};
    } catch (const std::bad_alloc&) {
        return {false, "reply too large"};
    } catch (const std::exception& error) {
        return {false, error.what()};
    }
}

FillResult RecordFill::Read(Serialization::IKeyBasedSerializable& record,
                            std::span<const std::uint8_t> bytes) {
    try {
        Serialization::Deserializer reader(bytes);
        Serialization::KeyBasedDeserializer tagged(reader);
        record.Deserialize(tagged);
        return {};
    } catch (const Serialization::SerializationError& error) {
        return {false, error.what()};
    } catch (const std::bad_alloc&) {
        return {false, "tagged block too large"};
    } catch (const std::exception& error) {
        return {false, error.what()};
    }
}

}  // namespace Velmor
