#pragma once

#include <nlohmann/json.hpp>

#include "backend/Response.h"
#include "backend/ShopItem.h"
#include "records/BattleData.h"
#include "records/ChestData.h"
#include "records/ItemData.h"
#include "records/MyData.h"
#include "records/ShopMechItemData.h"
#include "records/UserData.h"

namespace Velmor::Tools {

// The console's view of the back end's records, in the back end's own snake_case keys and with
// what a developer looks at: currencies, parts and their progress, chests and their timers.
using Json = nlohmann::ordered_json;

Json ToJson(const ItemData& part);
Json ToJson(const ChestData& chest);
Json ToJson(const ShopMechItemData& offer);
Json ToJson(const ShopItem& entry);
Json ToJson(const UserData& user);
Json ToJson(const MyData& player);
Json ToJson(const BattleData& battle);
Json ToJson(const ServerData& record);

// A reply: its flags, its code, and its record or list.
template <typename T>
Json ReplyJson(const Response<T>& reply) {
    Json json;
    json["success"] = reply.Success();
    if (reply.NetworkError) {
        json["network_error"] = true;
    }
    if (reply.HttpError) {
        json["http_error"] = true;
        json["code"] = reply.HttpErrorCode;
    }
    if (reply.AuthError) {
        json["auth_error"] = true;
    }
    if (reply.VersionError) {
        json["version_error"] = reply.VersionErrorMessage;
    }
    if (reply.Result) {
        json["result"] = ToJson(*reply.Result);
    }
    if (reply.Results) {
        Json list = Json::array();
        for (const auto& record : *reply.Results) {
            list.push_back(ToJson(*record));
        }
        json["results"] = std::move(list);
    }
    return json;
}

}  // namespace Velmor::Tools
