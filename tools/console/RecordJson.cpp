/*
 * Builds the console's JSON view of back-end records, one overload per record type. Nested records
 * go back through the same overloads, and the player's view starts from the plain user view and
 * adds to it. The ServerData overload finds the concrete type at run time and hands over to the
 * matching one. Json is an ordered type, so keys print in the order the code assigns them. A
 * missing nested record usually prints as null, but a few keys are left out instead, so a reader
 * of the output has to allow for both.
 */
#include "tools/console/RecordJson.h"

#include "core/EnumNames.h"
#include "localbackend/PartKinds.h"
#include "records/ChestItemData.h"
#include "records/MechData.h"

namespace Velmor::Tools {
namespace {

// An absent text gives null, which keeps the key in the output and tells "no name" apart from an
// empty name.
Json Text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

template <typename E>
std::string Name(E value) {
    return std::string(EnumName(value));
}

// List can be whatever tests as a bool and dereferences to a range. A missing list and an empty
// one both print as []. The elements are dereferenced without a test, so none may be null.
template <typename List>
Json Parts(const List& parts) {
    Json list = Json::array();
    if (parts) {
        for (const auto& part : *parts) {
            list.push_back(ToJson(*part));
        }
    }
    return list;
}

template <typename Part>
Json Equipped(const std::unique_ptr<Part>& part) {
    return part ? ToJson(*part) : Json(nullptr);
}

Json Chest(const std::unique_ptr<ChestData>& chest) {
    return chest ? ToJson(*chest) : Json(nullptr);
}

}  // namespace

Json ToJson(const ItemData& part) {
    Json json;
    json["id"] = part.Id;
    json["kind"] = Name(part.CameraType());
    json["name"] = Text(part.Name);
    json["rarity"] = Name(part.Rarity);
    json["level"] = part.Level;
    json["max_level"] = part.MaxLevel;
    json["points"] = part.Points;
    json["points_to_upgrade"] = part.PointsToUpgrade;
    json["gold_to_upgrade"] = part.GoldToUpgrade;
    return json;
}

Json ToJson(const ChestData& chest) {
    Json json;
    json["id"] = chest.Id;
    json["kind"] = Name(chest.Kind);
    json["slot"] = chest.Slot;
    // The order of the tests matters: "ready" is simply what remains when the chest is neither
    // locked nor unlocking.
    json["state"] = chest.Locked() ? "locked" : chest.Unlocking() ? "unlocking" : "ready";
    // Null outside unlocking, so a 0 here can only come from a running timer.
    json["seconds_left"] = chest.Unlocking() ? Json(chest.SecondsLeft()) : Json(nullptr);
    json["open_now_cost"] = chest.OpenNowCost();
    json["cost_amount"] = chest.CostAmount;
    json["cost_currency"] = Name(chest.CostCurrency);
    json["gold"] = chest.Gold;
    json["gems"] = chest.Gems;
    json["cards_count"] = chest.CardsCount;
    json["battles_won"] = chest.BattlesWon;
    Json cards = Json::array();
    for (const auto& card : chest.ItemsData()) {
        cards.push_back({{"kind", Name(card->Kind())},
                         {"item", card->ItemData ? ToJson(*card->ItemData) : Json(nullptr)},
                         {"points", card->Points},
                         {"gold", card->Gold}});
    }
    // A chest without cards gets no "cards" key at all, unlike the lists made by Parts, which
    // print as [].
    if (!cards.empty()) {
        json["cards"] = std::move(cards);
    }
    return json;
}

Json ToJson(const ShopMechItemData& offer) {
    Json json;
    json["id"] = offer.Id;
    json["item_kind"] = Name(offer.ItemKind);
    json["item"] = offer.ItemData ? ToJson(*offer.ItemData) : Json(nullptr);
    json["points"] = offer.Points;
    json["cost_amount"] = offer.CostAmount;
    json["cost_currency"] = Name(offer.CostCurrency);
    json["bought"] = offer.Bought;
    return json;
}

Json ToJson(const ShopItem& entry) {
    Json json;
    json["name"] = entry.Name();
    json["currency"] = entry.CurrencyName();
    json["amount"] = entry.JustAmount();
    json["cost"] = entry.CostWithCurrency();
    json["can_buy"] = entry.CanBuy();
    return json;
}

Json ToJson(const UserData& user) {
    Json json;
    json["id"] = user.Id;
    json["name"] = Text(user.RawName());
    if (user.IsBot()) {
        // Relies on IsBot() being true only when BotName is set, as the value is dereferenced
        // without a further test.
        json["bot_name"] = *user.BotName;
    }
    json["score"] = user.Score;
    json["rank"] = user.Rank;
    json["battle_count"] = user.BattleCount;
    json["battle_won_count"] = user.BattleWonCount;
    // A user without mech data prints level 0 rather than null, so the key always holds a number.
    json["mech_level"] = user.MechData ? user.MechData->Level : 0;
    json["row_number"] = user.RowNumber;
    return json;
}

Json ToJson(const MyData& player) {
    // The cast selects the UserData overload. Without it the call would choose this very overload
    // again and recurse without end.
    Json json = ToJson(static_cast<const UserData&>(player));
    json["gold"] = player.Gold;
    json["gems"] = player.Gems;
    json["is_in_tutorial"] = player.IsInTutorial;
    if (player.MechData) {
        json["mech"] = {{"level", player.MechData->Level},
                        {"points", player.MechData->Points},
                        {"points_to_upgrade", player.MechData->PointsToUpgrade}};
    }
    Json equipped;
    Json parts;
    // The lambda gets one tag object per part kind and uses only its type, which supplies the
    // name, the equipped part and the owned parts. The plural key is the name plus "s": a kind
    // named "arm" fills equipped["arm"] and parts["arms"].
    ForEachPartKind([&](auto kind) {
        const std::string name(decltype(kind)::Name);
        equipped[name] = Equipped(decltype(kind)::Equipped(player));
        parts[name + "s"] = Parts(decltype(kind)::Owned(player));
    });
    json["equipped"] = std::move(equipped);
    json["parts"] = std::move(parts);
    json["slot_chests"] = Parts(player.SlotChestsData);
    json["free_chest"] = Chest(player.FreeChestData);
    json["crown_chest"] = Chest(player.CrownChestData);
    // Both positions are kept even when a chest is missing, so [null, {...}] still shows that it
    // is the second one.
    json["shop_chests"] = Json::array({Chest(player.ShopChestData1), Chest(player.ShopChestData2)});
    json["shop_offers"] = Parts(player.ShopMechItemsData);
    return json;
}

Json ToJson(const BattleData& battle) {
    Json json;
    json["id"] = battle.Id;
    json["attacker"] = battle.UserData1 ? ToJson(*battle.UserData1) : Json(nullptr);
    json["defender"] = battle.UserData2 ? ToJson(*battle.UserData2) : Json(nullptr);
    json["winner_id"] = battle.WinnerId;
    json["attacker_score"] = battle.UserScore1;
    json["attacker_gold"] = battle.UserGold1;
    json["defender_score"] = battle.UserScore2;
    json["defender_gold"] = battle.UserGold2;
    json["chest"] = battle.ChestData ? ToJson(*battle.ChestData) : Json(nullptr);
    json["bot_difficulty"] = battle.BotDifficulty;
    json["seed"] = battle.Seed;
    return json;
}

// The most derived view the console has of a record; the bare envelope for the others.
Json ToJson(const ServerData& record) {
    // MyData has to be tried before UserData: a player is also a UserData, and the wider cast
    // would succeed first and drop the currencies, parts and chests.
    if (const auto* player = dynamic_cast<const MyData*>(&record)) {
        return ToJson(*player);
    }
    if (const auto* user = dynamic_cast<const UserData*>(&record)) {
        return ToJson(*user);
    }
    if (const auto* battle = dynamic_cast<const BattleData*>(&record)) {
        return ToJson(*battle);
    }
    if (const auto* chest = dynamic_cast<const ChestData*>(&record)) {
        return ToJson(*chest);
    }
    if (const auto* part = dynamic_cast<const ItemData*>(&record)) {
        return ToJson(*part);
    }
    if (const auto* offer = dynamic_cast<const ShopMechItemData*>(&record)) {
        return ToJson(*offer);
    }
    // An explicit empty object, since a default Json would print as null.
    return Json::object();
}

}  // namespace Velmor::Tools
