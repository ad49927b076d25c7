/*
 * Fills attacks and attack sets from JSON, a set building its attacks through ListFromJson.
 * SetData stores an attack's name unchecked; it is parsed on each PlayerAction call, so an unknown
 * name throws there and not while loading.
 */
#include "records/AttackData.h"

#include "records/AttackSetData.h"
#include "records/RecordError.h"

namespace Velmor {

void AttackData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].AsInt();
    Name = node["name"].AsString();
}

PlayerAction AttackData::PlayerAction() const {
    const auto action = ParseEnum<Velmor::PlayerAction>(Name.value_or(std::string()));
    if (!action) {
        throw RecordError("attack name \"" + Name.value_or("") + "\" is no player action");
    }
    return *action;
}

void AttackSetData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Name = node["name"].AsString();
    AttacksData = ListFromJson<AttackData>(node["attacks"]);
}

}  // namespace Velmor
