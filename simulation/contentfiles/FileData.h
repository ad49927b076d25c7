#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerWeapon.h"
#include "simulation/content/GameDataHolder.h"

namespace Velmor {

// Reads the content files into a GameDataHolder. The only part of the simulation that
// touches the file system; the battle itself gets the holder already built. Every failure
// is a ContentError naming the file.
class FileData {
public:
    using ActionDataByPlayerAction = std::vector<std::pair<PlayerAction, ActionData>>;
    using ActionDataByWeapon = std::vector<std::pair<PlayerWeapon, ActionDataByPlayerAction>>;

    // The text of "Battle.json" once LoadBattleResponseAsync has read it.
    static std::string BattleResponse;

    // Builds the holder from the files under Path::ResourcesPath() and validates it.
    static GameDataHolder LoadData();
    // The same from the files under `root` (which ends with a '/'): a ContentError lists every
    // problem the validator finds.
    static GameDataHolder LoadData(const std::string& root);
    // The same without validation, from the files under `root` (which ends with a '/').
    static GameDataHolder ReadData(const std::string& root);

    // The timeline in PlayerAction + relativePath + ".json", or nothing when there is no file.
    static std::optional<ActionData> GetActionDataAsync(std::string_view relativePath);
    static void LoadPlayerActionAsync(PlayerAction playerAction, ActionDataByPlayerAction& data);
    static void LoadPlayerActionAsync(PlayerWeapon playerWeapon, PlayerAction playerAction,
                                      ActionDataByWeapon& data);
    static ColliderListData LoadColliderListDataAsync();
    static std::vector<Ai::StateAndAction> LoadBobotsDataAsync(std::string_view bobotName);
    static void LoadBattleResponseAsync();

    // The path with every "Assets/Multiplayer/Resources/" and ".json" taken out.
    static std::string ResourcePath(std::string path);

    // The whole file as text; a missing or unreadable file is a ContentError.
    static std::string ReadText(const std::string& path);
};

}  // namespace Velmor
