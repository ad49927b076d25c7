#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerWeapon.h"
#include "simulation/content/GameDataHolder.h"

namespace Velmor {

class BattleData;

// Rejects content that would fail in a battle (a "No clip" mid-fight, a missing collider, a
// grab that cannot decide, a rocket pool that runs dry). Every problem names its file.
class ContentValidator {
public:
    // The actions a battle can reach whatever the fighters carry; each weapon needs a timeline
    // for each, its own or the weapon-independent one.
    static const std::vector<PlayerAction>& RequiredActions();

    // Every problem of the holder, one line each; empty when it is fit for battle.
    static std::vector<std::string> Check(const GameDataHolder& holder);
    // Throws ContentError listing every problem.
    static void Validate(const GameDataHolder& holder);

    // The attacks one fighter's parts name: the arm's own attack must be "Grab" (the grab's
    // hit and its knock-back are looked up under that name), and every chain and cannon
    // attack needs a timeline for the weapon.
    static std::vector<std::string> CheckFighterAttacks(const GameDataHolder& holder, PlayerWeapon weapon,
                                                        std::string_view armAttackName,
                                                        const std::vector<std::string>& chainAttackNames,
                                                        std::string_view cannonAttackName,
                                                        std::string_view where);
    // The same for both fighters of a battle as a back-end reply fills it; each fighter also
    // needs a mech and the arm its light and heavy chains ("Down" and "Up").
    static std::vector<std::string> CheckBattleReply(const GameDataHolder& holder, const BattleData& battle,
                                                     const std::string& fileName);
    // Throws ContentError listing every problem of the battle.
    static void ValidateBattleReply(const GameDataHolder& holder, const BattleData& battle,
                                    const std::string& fileName);

    // The file a timeline comes from: "Actions/" [weapon "/"] action ".json".
    static std::string ActionFileName(PlayerAction action);
    static std::string ActionFileName(PlayerWeapon weapon, PlayerAction action);

    // The shortest rocket attack that cannot run the ten-rocket pool dry, for rocketsPerAttack
    // rockets each (a rocket is held 200 ticks).
    static int MinimumRocketAttackLength(int rocketsPerAttack);
};

}  // namespace Velmor
