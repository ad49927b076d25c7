/*
 * Reads a battle from JSON and answers what its winner earned. WinnerGold and WinnerScore compare
 * WinnerId with the ids of the two users that SetData built, then return the value of the matching
 * side. Fields that SetData does not assign, such as Seed and LengthInSeconds, keep what they
 * held.
 */
#include "records/BattleData.h"

#include "records/ChestData.h"

namespace Velmor {

BattleData::BattleData() = default;
BattleData::BattleData(const JsonNode& node) : BattleData() {
    BattleData::SetData(node);
}
BattleData::~BattleData() = default;

void BattleData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].AsInt();
    // Always built, from an empty node when the key is missing.
    UserData1 = SharedFromJson<UserData>(node["attacker"]);
    UserData2 = SharedFromJson<UserData>(node["defender"]);
    Environment = node["arena"].AsEnum(EnvironmentOptions::Pradera);
    if (const auto n = node["chest"]; n.IsPresent()) {
        // Without the key, a chest from an earlier SetData stays in place.
        ChestData = std::make_unique<Velmor::ChestData>(n);
    }
    WinnerId = node["winner_id"].AsInt();
    UserGold1 = node["attacker_gold"].AsInt();
    UserScore1 = node["attacker_score"].AsInt();
    UserGold2 = node["defender_gold"].AsInt();
    UserScore2 = node["defender_score"].AsInt();
    BotDifficulty = node["bot_difficulty"].AsFloat();
}

std::int32_t BattleData::WinnerGold() const {
    // With winner 7, attacker 4 and defender 7, this test fails and the next returns the
    // defender's gold. A side without user data is skipped.
    if (UserData1 && WinnerId == UserData1->Id) {
        return UserGold1;
    }
    if (UserData2 && WinnerId == UserData2->Id) {
        return UserGold2;
    }
    return -1;
}

std::int32_t BattleData::WinnerScore() const {
    if (UserData1 && WinnerId == UserData1->Id) {
        return UserScore1;
    }
    if (UserData2 && WinnerId == UserData2->Id) {
        return UserScore2;
    }
    return -1;
}

}  // namespace Velmor
