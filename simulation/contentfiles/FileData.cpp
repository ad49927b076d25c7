/*
 * Reads the JSON content files under a root folder and gathers them into one GameDataHolder.
 * LoadData runs ReadData, which probes for a timeline file for every action and every pair of
 * weapon and action, then reads the colliders and the bot profiles, and validates the result last.
 * Timelines are optional and a missing one is skipped, while a missing collider or profile file
 * throws. The functions named Async load single pieces and have finished when they return.
 */
#include "simulation/contentfiles/FileData.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "simulation/content/ContentError.h"
#include "simulation/content/ContentValidator.h"
#include "simulation/contentfiles/ContentReader.h"
#include "simulation/contentfiles/Path.h"

namespace Velmor {

std::string FileData::BattleResponse;

namespace {

// Nullopt means that no regular file was found at the path, a failed status query included, since
// the error_code overload reports instead of throwing. A file that exists but does not parse still
// throws from ContentReader.
std::optional<ActionData> ReadActionFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return ContentReader::ReadActionData(FileData::ReadText(path), path);
}

// Linear search by key, null when absent. The pointer goes into the vector, so adding to that same
// vector can invalidate it.
template <typename Key, typename Value>
Value* FindEntry(std::vector<std::pair<Key, Value>>& list, Key key) {
    for (auto& [entryKey, value] : list) {
        if (entryKey == key) {
            return &value;
        }
    }
    return nullptr;
}

void LoadAction(const std::string& actionsRoot, PlayerAction action,
                FileData::ActionDataByPlayerAction& data) {
    // An action already in the list is kept and its file is not read again, so keys stay unique.
    if (FindEntry(data, action) != nullptr) {
        return;
    }
    if (auto timeline = ReadActionFile(actionsRoot + std::string(EnumName(action)) + ".json")) {
        data.emplace_back(action, std::move(*timeline));
    }
}

void LoadWeaponAction(const std::string& actionsRoot, PlayerWeapon weapon, PlayerAction action,
                      FileData::ActionDataByWeapon& data) {
    FileData::ActionDataByPlayerAction* byAction = FindEntry(data, weapon);
    // The weapon gets its entry before a file is looked for, so a weapon without timelines still
    // appears, with an empty list. byAction stays valid below because LoadAction grows the inner
    // list, not data.
    if (byAction == nullptr) {
        byAction = &data.emplace_back(weapon, FileData::ActionDataByPlayerAction{}).second;
    }
    LoadAction(actionsRoot + std::string(EnumName(weapon)) + "/", action, *byAction);
}

}  // namespace

std::string FileData::ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw ContentError(path + ": cannot be opened");
    }
    // An empty file gives an empty string: inserting no characters sets the fail state on text,
    // not on file.
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        throw ContentError(path + ": cannot be read");
    }
    return std::move(text).str();
}

GameDataHolder FileData::ReadData(const std::string& root) {
    const std::string actionsRoot = root + "Actions/";
    ActionDataByPlayerAction byAction;
    // The numbers from 0 up to the count are cast to the enumeration, so the lists come out in the
    // enumeration's order.
    for (std::size_t i = 0; i < EnumCount<PlayerAction>(); ++i) {
        LoadAction(actionsRoot, static_cast<PlayerAction>(i), byAction);
    }
    ActionDataByWeapon byWeapon;
    for (std::size_t w = 0; w < EnumCount<PlayerWeapon>(); ++w) {
        for (std::size_t i = 0; i < EnumCount<PlayerAction>(); ++i) {
            LoadWeaponAction(actionsRoot, static_cast<PlayerWeapon>(w), static_cast<PlayerAction>(i),
                             byWeapon);
        }
    }

    GameDataHolder holder;
    Log::Info("Going to add " + std::to_string(byAction.size()) + " player actions");
    for (auto& [action, timeline] : byAction) {
        holder.PlayerActionData.push_back({action, std::move(timeline)});
    }
    Log::Info("Going to add " + std::to_string(byWeapon.size()) + " weapons");
    for (auto& [weapon, timelines] : byWeapon) {
        Log::Info("Going to add " + std::to_string(timelines.size()) + " player acitons in " +
                  std::string(EnumName(weapon)));
        ActionDataWithWeaponId entry{weapon, {}};
        for (auto& [action, timeline] : timelines) {
            entry.ActionDatas.push_back({action, std::move(timeline)});
        }
        holder.WeaponPlayerActionData.push_back(std::move(entry));
    }

    Log::Info("Going to add colliders");
    const std::string colliderPath = root + "Colliders.json";
    holder.Colliders = ContentReader::ReadColliderListData(ReadText(colliderPath), colliderPath);

    // Unlike a timeline, each named profile must exist, or ReadText throws and no holder is
    // returned.
    for (const std::string& name : Path::Bobots()) {
        Log::Info("Going to add bobot " + name);
        const std::string bobotPath = root + "Bobots/" + name + ".json";
        holder.Bobots.push_back({name, ContentReader::ReadBobot(ReadText(bobotPath), bobotPath)});
    }
    return holder;
}

GameDataHolder FileData::LoadData() {
    return LoadData(Path::ResourcesPath());
}

GameDataHolder FileData::LoadData(const std::string& root) {
    GameDataHolder holder = ReadData(root);
    ContentValidator::Validate(holder);
    return holder;
}

std::optional<ActionData> FileData::GetActionDataAsync(std::string_view relativePath) {
    return ReadActionFile(Path::PlayerAction() + std::string(relativePath) + ".json");
}

void FileData::LoadPlayerActionAsync(PlayerAction playerAction, ActionDataByPlayerAction& data) {
    LoadAction(Path::PlayerAction(), playerAction, data);
}

void FileData::LoadPlayerActionAsync(PlayerWeapon playerWeapon, PlayerAction playerAction,
                                     ActionDataByWeapon& data) {
    LoadWeaponAction(Path::PlayerAction(), playerWeapon, playerAction, data);
}

ColliderListData FileData::LoadColliderListDataAsync() {
    const std::string path = Path::ColliderList();
    return ContentReader::ReadColliderListData(ReadText(path), path);
}

std::vector<Ai::StateAndAction> FileData::LoadBobotsDataAsync(std::string_view bobotName) {
    const std::string path = Path::GetBobotPath(bobotName);
    return ContentReader::ReadBobot(ReadText(path), path);
}

void FileData::LoadBattleResponseAsync() {
    // ReadText finishes before the assignment, so a failed read leaves the previous text in place.
    BattleResponse = ReadText(Path::Battle());
}

std::string FileData::ResourcePath(std::string path) {
    for (std::string_view cut :
         {std::string_view("Assets/Multiplayer/Resources/"), std::string_view(".json")}) {
        // The search resumes at the cut position, and a match counts wherever it stands:
        // "Assets/Multiplayer/Resources/Colliders.json" becomes "Colliders" and "a.json.b" becomes
        // "a.b".
        for (std::size_t at = path.find(cut); at != std::string::npos; at = path.find(cut, at)) {
            path.erase(at, cut.size());
        }
    }
    return path;
}

}  // namespace Velmor
