#pragma once

#include <cstdint>
#include <memory>

#include "records/RecordEnums.h"
#include "records/ServerData.h"
#include "records/UserData.h"

namespace Velmor {

class ChestData;
// The content lookup, defined with the battle content; the app sets it before a battle.
class GameDataHolder;

// One battle: attacker (UserData1) against defender (UserData2). Never stored.
class BattleData final : public ServerData {
public:
    BattleData();
    explicit BattleData(JsonConstruct) : BattleData() {}
    explicit BattleData(const JsonNode& node);
    ~BattleData() override;

    std::shared_ptr<const Velmor::GameDataHolder> GameDataHolder;
    std::int32_t Id = 0;
    std::shared_ptr<UserData> UserData1;
    std::shared_ptr<UserData> UserData2;
    std::unique_ptr<Velmor::ChestData> ChestData;
    EnvironmentOptions Environment = EnvironmentOptions::Pradera;
    std::int32_t WinnerId = 0;
    std::int32_t UserScore1 = 0;
    std::int32_t UserGold1 = 0;
    std::int32_t UserScore2 = 0;
    std::int32_t UserGold2 = 0;
    std::int32_t Seed = 0;
    bool WasCreatedInTutorial = false;
    std::int32_t LengthInSeconds = 63;
    float BotDifficulty = 0;
    float BotDifficultyStep = 0.1f;
    bool IsLocal = false;

    void SetData(const JsonNode& node) override;

    // The winner's values by local id, the attacker tested first; -1 when neither won.
    std::int32_t WinnerGold() const;
    std::int32_t WinnerScore() const;
};

}  // namespace Velmor
