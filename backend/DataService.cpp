/*
 * Turns game operations into signed HTTP requests to the remote back end and gives the replies to
 * the callers' callbacks as typed envelopes. An operation that is served picks a method, a path
 * and form fields; Prepare joins them to the host, encodes the body and adds the headers, and
 * SendWebRequest sends the result and waits for the reply. WakeUp has to run first: until it
 * accepts a host, nothing is sent and callers get a NetworkError envelope. The account token is
 * not kept here but in the save game, where registration and sync replies may replace it and where
 * it is read again for each prepared request. Operations the remote back end does not serve either
 * throw in the call or end without calling back.
 */
#include "backend/DataService.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

#include "backend/ConfigSeconds.h"
#include "backend/EngineWebTransport.h"
#include "backend/FormEncoding.h"
#include "backend/GoldPack.h"
#include "backend/NetworkingUtils.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "backend/SecretNames.h"
#include "backend/UrlSafety.h"
#include "core/Utf16.h"
#include "engine/Logger.h"
#include "runtime/Util.h"

namespace Velmor {
namespace {

// Spanish for "this method should not be being called": the text of the exception thrown by the
// CreateUser overload that takes only a name.
constexpr const char* RefusedCall = "Este metodo no se deberia estar llamando";

// The request body as the debug log shows it: the values of token fields hidden.
std::string ShownBody(const Engine::FormFields& form) {
    // Has the layout of a form body, name=value pairs joined with '&', but is built separately
    // from the body that is sent, so hiding a value here cannot change the request or its
    // signature.
    std::string shown;
    for (const auto& [name, value] : form) {
        if (!shown.empty()) {
            shown += '&';
        }
        // NamesSecret judges by the field's name alone, so a new field that carries a secret is
        // hidden only if its name is one that function recognises.
        shown += EscapeData(name) + "=" + (NamesSecret(name) ? "<hidden>" : EscapeData(value));
    }
    return shown;
}

// Why the REST client will not send to this host; empty when it will.
std::string RefusalOf(const std::string& newHost) {
    // The checks run in order and the first that fails gives the reason: a usable scheme, then no
    // clear-text HTTP to another machine, then a signing key to sign with. WakeUp takes any
    // non-empty text as a refusal.
    if (!IsHttpUrl(newHost)) {
        return "it is not an http:// or https:// address; no request will be sent";
    }
    if (IsPlainHttpToRemoteHost(newHost)) {
        // Every request carries the account token; it must not cross a network in clear.
        return "plain HTTP to another machine would send the account token in clear; no request will be "
               "sent (use https)";
    }
    if (NetworkingUtils::SigningKey().empty()) {
        return "the local configuration has no signing key (\"signingkey\" in section \"server\"), so "
               "no request could be signed; none will be sent";
    }
    return {};
}

// A value the caller fills for every equipped part.
std::string EquippedValue(const EquippedParts& parts, std::string_view key) {
    // A linear search in which the first entry with the name wins. The comparison is
    // case-sensitive, and a missing key throws instead of sending a profile with a part left out.
    for (const auto& [name, value] : parts) {
        if (name == key) {
            return std::to_string(value);
        }
    }
    throw std::invalid_argument("equippedParts has no \"" + std::string(key) + "\"");
}

// Builds the whole profile that registration and sync both send: five player fields, then an id
// and a level for each of six part kinds, 17 fields in all. It runs inside the CreateUser or
// SyncUser call, so a missing part throws there, before any task exists.
Engine::FormFields UserFields(std::string name, std::int32_t score, std::int32_t mechLevel,
                              std::int32_t battleCount, std::int32_t battleWonCount,
                              const EquippedParts& parts) {
    Engine::FormFields form{
        {"user[name]", std::move(name)},
        {"user[score]", std::to_string(score)},
        {"user[mech_level]", std::to_string(mechLevel)},
        {"user[battle_count]", std::to_string(battleCount)},
        {"user[battle_won_count]", std::to_string(battleWonCount)},
    };
    // Pairs each form field with its key in EquippedParts. The keys mix cases ("pilotId" but
    // "LegId") and must match what the caller fills in letter for letter, or EquippedValue throws.
    static constexpr std::pair<const char*, const char*> equipped[]{
        {"user[equipped_pilot_id]", "pilotId"},   {"user[equipped_pilot_level]", "pilotLevel"},
        {"user[equipped_armor_id]", "armorId"},   {"user[equipped_armor_level]", "armorLevel"},
        {"user[equipped_leg_id]", "LegId"},       {"user[equipped_leg_level]", "LegLevel"},
        {"user[equipped_shield_id]", "ShieldId"}, {"user[equipped_shield_level]", "ShieldLevel"},
        {"user[equipped_arm_id]", "ArmId"},       {"user[equipped_arm_level]", "ArmLevel"},
        {"user[equipped_cannon_id]", "CannonId"}, {"user[equipped_cannon_level]", "CannonLevel"},
    };
    for (const auto& [field, key] : equipped) {
        form.emplace_back(field, EquippedValue(parts, key));
    }
    return form;
}

// Shared by CreateClan and UpdateClan. With no name given, the clan[name] field is left out
// altogether, which is not the same as sending an empty name; UpdateClan relies on this.
Engine::FormFields ClanFields(std::optional<std::string> clanName, std::int32_t badge,
                              std::string description, ClanKind kind, std::int32_t trophies) {
    Engine::FormFields form;
    if (clanName) {
        form.emplace_back("clan[name]", std::move(*clanName));
    }
    form.emplace_back("clan[badge]", std::to_string(badge));
    form.emplace_back("clan[description]", std::move(description));
    // The kind goes out as the back end's own word for it, taken from the ClanData table, so a new
    // ClanKind needs an entry there before it can be sent.
    form.emplace_back("clan[kind]", ClanData::LocalToRemoteClanKind().at(kind));
    form.emplace_back("clan[required_trophies]", std::to_string(trophies));
    return form;
}

// The back end hands out the token on registration and may renew it on a sync. A reply without one,
// or with an empty one, keeps the saved token: forgetting it would lock the player out of both back
// ends.
void AdoptReturnedToken(const Response<MyData>& reply) {
    // The tests go from the outside in: Result is looked into only once it is known to be there,
    // and the token's text only once the token is.
    if (!reply.Success() || !reply.Result || !reply.Result->Token || reply.Result->Token->empty()) {
        return;
    }
    // The token goes out in a header line: it must be printable ASCII.
    const std::string& token = *reply.Result->Token;
    // Accepts bytes 0x20 to 0x7e. A line feed (0x0a) is below the range and would break the header
    // line; DEL (0x7f) and the bytes of any non-ASCII UTF-8 character are above it. The parameter
    // is unsigned char because a plain char may be signed, which would make those high bytes
    // negative.
    if (!std::all_of(token.begin(), token.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; })) {
        Engine::Logger::Error("The back end sent a token that is not printable ASCII; the saved token stays");
        return;
    }
    const auto& saved = SaveManager::Current().MyData;
    if (!saved) {
        Engine::Logger::Warning(
            "The back end sent a token, but the save game holds no player record to keep it");
        return;
    }
    // A reply that repeats the current token changes nothing, so it does not cost a write of the
    // save game.
    if (saved->Token == reply.Result->Token) {
        return;
    }
    // The new token is set in memory before the save, so the next prepared request uses it even
    // when the write below fails.
    saved->Token = reply.Result->Token;
    try {
        // A failed write is logged and goes no further: this runs inside the reply handler, and an
        // exception here would keep the caller's own callback from running.
        SaveManager::Save(true);
    } catch (const std::exception& error) {
        Engine::Logger::Error(std::string("The new token could not be saved: ") + error.what());
    }
}

// Gives a record's id as path text. The null check comes first and names the missing argument
// through what, so callers may dereference the record once this has returned.
template <typename T>
std::string Id(const std::shared_ptr<const T>& record, const char* what) {
    if (!record) {
        throw std::invalid_argument(std::string(what) + " is none");
    }
    return std::to_string(record->Id);
}

std::string Number(std::int32_t value) {
    return std::to_string(value);
}

// Clan 7, invite 31 and "accept" give "/clans/7/clan_member_invites/31/accept". The ids are
// numbers and the actions are literals in this code, so nothing needs escaping.
std::string InvitePath(std::int32_t clanId, std::int32_t inviteId, const char* action) {
    return "/clans/" + Number(clanId) + "/clan_member_invites/" + Number(inviteId) + "/" + action;
}

std::string MemberPath(std::int32_t clanId, std::int32_t memberId, const char* action) {
    return "/clans/" + Number(clanId) + "/clan_members/" + Number(memberId) + "/" + action;
}

}  // namespace

// Delegates to the constructor below with the engine's transport; the other constructor lets the
// caller supply its own.
DataService::DataService() : DataService(std::make_shared<EngineWebTransport>()) {}

DataService::DataService(std::shared_ptr<IWebTransport> transport)
    : typeToUrl{
          {typeid(ArmData), "arms"},       {typeid(LegData), "legs"},     {typeid(CannonData), "cannons"},
          {typeid(ShieldData), "shields"}, {typeid(ChestData), "chests"}, {typeid(PilotData), "pilots"},
          {typeid(ArmorData), "armors"},
      },
      transport(std::move(transport)) {
    // The parameter has the same name as the member and was moved from in the initializer list, so
    // only this->transport tells whether a transport was given. Checking here lets SendWebRequest
    // use it without a test.
    if (!this->transport) {
        throw std::invalid_argument("DataService needs a transport");
    }
}

// Prepares a POST without fields. The form is empty but not null, so Prepare still sets the form
// content type. The local form may die on return because Prepare has encoded it into the request
// by then.
DataService::Prepared DataService::Post(const std::string& path) const {
    const Engine::FormFields none;
    return Prepare("POST", path, &none);
}

// Builds the complete request from the host, timeout and token of this moment; later changes to
// them do not reach it. A null form means no body and no content type. The result is empty when
// there is no host, and SendWebRequest turns that into a NetworkError reply.
DataService::Prepared DataService::Prepare(const char* method, const std::string& path,
                                           const Engine::FormFields* form) const {
    if (host.empty()) {
        Engine::Logger::Error(std::string(method) + " " + path +
                              " not sent: the REST client has no back end to send to (none was accepted on "
                              "waking up)");
        return std::nullopt;
    }
    Engine::WebRequest request;
    request.Method = method;
    // Host and path are joined as they stand; the paths in this code begin with a slash.
    request.Url = host + path;
    request.TimeoutSeconds = timeoutSeconds;
    if (form != nullptr) {
        request.Body = EncodeForm(*form);
        request.ContentType = "application/x-www-form-urlencoded";
    }
    // The log gets the method, the URL and the masked body but no headers, since those carry the
    // token. Reading *form is sound inside the inner test: the body can be non-empty only if a
    // form was encoded.
    if (DebugRequests) {
        Engine::Logger::Log(request.Method + ": " + request.Url);
        if (!request.Body.empty()) {
            Engine::Logger::Log(ShownBody(*form));
        }
    }
    // Has to come after the body is set, because the signature is computed over the body's bytes.
    AddHeaders(request);
    return request;
}

void DataService::AddHeaders(Engine::WebRequest& request) const {
    // Read once, so that the token sent in X-TOKEN and the one mixed into the signature are the
    // same bytes.
    const std::vector<std::uint8_t> token = tokenBytes();
    // Without a saved token the header is left out, as on a first registration; the request is
    // still signed, with an empty token.
    if (HasValidCredentials()) {
        request.Headers.emplace_back("X-TOKEN", std::string(token.begin(), token.end()));
    }
    const auto* body = reinterpret_cast<const std::uint8_t*>(request.Body.data());
    // Signs the exact bytes that go out. A request without a body is signed over zero bytes, so
    // this header is present on GET and DELETE too.
    request.Headers.emplace_back("X-SIGNATURE",
                                 NetworkingUtils::Sign(std::span(body, request.Body.size()), token));
    request.Headers.emplace_back("X-PLATFORM", std::string(Platform::Name));
    request.Headers.emplace_back("X-DEVICE", Util::DeviceModel());
    request.Headers.emplace_back("X-BUNDLE-VERSION", BundleVersion);
}

// Sends a prepared request and calls back once, with the reply or with a NetworkError envelope.
// The request and the callback are taken by value because the coroutine goes on using them after
// the caller's expression has ended.
template <typename T>
Engine::Task DataService::SendWebRequest(Prepared request, ResponseCallback<T> callback) {
    // Shared with the transport's callback, so a reply that arrives after this task was stopped
    // still has somewhere to be written. A filled optional means the reply is in, which also
    // covers a transport that answers before Send returns.
    const auto finished = std::make_shared<std::optional<Engine::WebResponse>>();
    if (request) {
        transport->Send(*request, [finished](Engine::WebResponse reply) { *finished = std::move(reply); });
        // Named: g++ 12 destroys what a lambda captured by copy when the lambda is a temporary of the
        // co_await expression itself.
        Engine::WaitUntil replied([finished] { return finished->has_value(); });
        co_await replied;
    } else {
        // Nothing to send to: the failure still arrives, once, and not inside the call that started
        // the task.
        co_await Engine::NextFrame();
    }
    Response<T> envelope;
    // Still empty only on the path where there was no request to send, since the wait above ends
    // only when it is filled.
    if (*finished) {
        envelope = Response<T>(**finished);
    } else {
        envelope.NetworkError = true;
    }
    if (callback) {
        callback(std::move(envelope));
    }
}

// Puts off Prepare until the task first runs, so a task made before WakeUp or before a new token
// arrived uses the host and token in force when it runs. Path and form are held by value in the
// coroutine until then.
template <typename T>
Engine::Task DataService::SendOnFirstRun(const char* method, std::string path, Engine::FormFields form,
                                         ResponseCallback<T> callback) {
    // Compares the text, not the pointers. Only POST passes its form on; for GET and DELETE the
    // form is ignored and the request has no body.
    Prepared request = Prepare(method, path, std::string_view(method) == "POST" ? &form : nullptr);
    co_await SendWebRequest<T>(std::move(request), std::move(callback));
}

// Looks the record up by its dynamic type, so an ItemData reference to a pilot gives "pilots". The
// match is exact: a class derived from a listed one is not found and throws, and a new part kind
// needs its entry in the constructor's table.
const std::string& DataService::PartUrl(const ServerData& record) const {
    const auto it = typeToUrl.find(typeid(record));
    if (it == typeToUrl.end()) {
        throw std::logic_error(std::string("No REST path for the record type ") + typeid(record).name());
    }
    return it->second;
}

template <typename T>
Engine::Task DataService::EquipPart(const std::shared_ptr<const T>& data, ResponseCallback<T> callback) {
    // Id comes first because it rejects a null part before *data is read below. This is an
    // ordinary function, so the exception reaches the caller at once and not when the task runs.
    const std::string id = Id(data, "the part to equip");
    return SendWebRequest<T>(Post("/users/me/" + PartUrl(*data) + "/" + id + "/equip"), std::move(callback));
}

// Wraps the caller's callback for the two operations whose replies may bring a token: registration
// and sync.
Engine::Task DataService::CreateOrSyncUser(std::string path, Engine::FormFields form,
                                           ResponseCallback<MyData> callback) {
    return SendOnFirstRun<MyData>("POST", std::move(path), std::move(form),
                                  [callback = std::move(callback)](Response<MyData> reply) {
                                      // The token is adopted before the caller hears of the reply,
                                      // so a request the caller prepares from its callback already
                                      // carries the new one. It also has to precede the move of
                                      // the reply below.
                                      AdoptReturnedToken(reply);
                                      if (callback) {
                                          callback(std::move(reply));
                                      }
                                  });
}

// Decides whether requests can be sent at all. It runs as a task, so the host changes only when
// the task is run, and it ends a frame later whether the host was accepted or refused; callers
// learn of a refusal from the log and from failing requests.
Engine::Task DataService::WakeUp(std::string newHost) {
    if (const std::string refusal = RefusalOf(newHost); !refusal.empty()) {
        Engine::Logger::Error("Refusing the back end " + newHost + ": " + refusal);
        // Drops a host accepted earlier as well, so after a refusal requests fail instead of still
        // going to the previous back end.
        host.clear();
    } else {
        // Read from the configuration on each accepted wake-up and copied into every request
        // prepared afterwards.
        timeoutSeconds = ServerSecondsSetting("requesttimeout", DefaultTimeoutSeconds);
        AdoptHost(std::move(newHost));
    }
    co_await Engine::NextFrame();
}

void DataService::AdoptHost(std::string newHost) {
    host = std::move(newHost);
    Engine::Logger::Log("Host: " + host);
}

Engine::Task DataService::GetConfig(ResponseCallback<ConfigData> callback) {
    return SendOnFirstRun<ConfigData>("GET", "/config", {}, std::move(callback));
}
Engine::Task DataService::Vars(ResponseCallback<GameVarsData> callback) {
    return SendOnFirstRun<GameVarsData>("GET", "/variables", {}, std::move(callback));
}
// Battles are made and finished by the game server; the client has nothing to send.
Engine::Task DataService::CreateBattle(std::int32_t, ResponseCallback<BattleData>, std::int32_t) {
    // Ends after one frame without calling back, and so does FinishBattle; code that waits for the
    // callback and not for the task would wait for ever.
    co_await Engine::NextFrame();
}
Engine::Task DataService::FinishBattle(std::int32_t, std::int32_t, ResponseCallback<BattleData>) {
    co_await Engine::NextFrame();
}
Engine::Task DataService::GetBattle(std::int32_t battleId, ResponseCallback<BattleData> callback) {
    return SendOnFirstRun<BattleData>("GET", "/battles/" + Number(battleId), {}, std::move(callback));
}
Engine::Task DataService::CreateUser(std::string, ResponseCallback<MyData>) {
    // The remote back end registers a player only with the whole profile.
    throw std::logic_error(RefusedCall);
}
Engine::Task DataService::CreateUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                     std::int32_t battleCount, std::int32_t battleWonCount,
                                     EquippedParts equippedParts, ResponseCallback<MyData> callback) {
    return CreateOrSyncUser(
        "/users", UserFields(std::move(name), score, mechLevel, battleCount, battleWonCount, equippedParts),
        std::move(callback));
}
Engine::Task DataService::SyncUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                   std::int32_t battleCount, std::int32_t battleWonCount,
                                   EquippedParts equippedParts, ResponseCallback<MyData> callback) {
    return CreateOrSyncUser(
        "/users/me",
        UserFields(std::move(name), score, mechLevel, battleCount, battleWonCount, equippedParts),
        std::move(callback));
}
// Posts to the same path as SyncUser but with a single field. It does not go through
// CreateOrSyncUser, so a token in its reply is not saved.
Engine::Task DataService::SendUserName(std::string name, ResponseCallback<MyData> callback) {
    return SendOnFirstRun<MyData>("POST", "/users/me", {{"user[name]", std::move(name)}},
                                  std::move(callback));
}
Engine::Task DataService::SendSocialData(std::string id, ResponseCallback<MyData> callback) {
    return SendOnFirstRun<MyData>("POST", "/users/me", {{"user[social_id]", std::move(id)}},
                                  std::move(callback));
}
Engine::Task DataService::SendFirebaseToken(std::string token, bool notificationsEnabled,
                                            ResponseCallback<ServerData> callback) {
    return SendOnFirstRun<ServerData>("POST", "/users/me",
                                      {{"user[firebase_token]", std::move(token)},
                                       {"user[notifications_enabled]", notificationsEnabled ? "1" : "0"}},
                                      std::move(callback));
}
// The back end knows the player by the token; the latencies go in the caller's order.
Engine::Task DataService::RequestMatch(std::int32_t, RegionLatencies latencyInMs,
                                       ResponseCallback<MatchRequestData> callback) {
    // Each region becomes a field of its own with the region in brackets: "eu" gives
    // "[latency_in_ms][eu]".
    Engine::FormFields form;
    for (const auto& [region, latency] : latencyInMs) {
        form.emplace_back("[latency_in_ms][" + region + "]", std::to_string(latency));
    }
    return SendOnFirstRun<MatchRequestData>("POST", "/users/me/request-match", std::move(form),
                                            std::move(callback));
}
Engine::Task DataService::BuyGold(std::shared_ptr<const GoldPack> goldPack,
                                  ResponseCallback<ServerData> callback) {
    // Checked here because the amount is read from the pack in this call, to become the last part
    // of the path; the POST itself has no fields.
    if (!goldPack) {
        throw std::invalid_argument("BuyGold: the gold pack is none");
    }
    return SendOnFirstRun<ServerData>("POST", "/users/me/gold/" + Number(goldPack->JustAmount()), {},
                                      std::move(callback));
}
// Not a coroutine, so it throws in the call itself and there is no task to run.
Engine::Task DataService::BuyMechItem(std::shared_ptr<const ShopMechItemData>,
                                      ResponseCallback<ShopMechItemData>) {
    // Daily offers are bought on the local back end only.
    throw std::logic_error("BuyMechItem is not implemented by the remote back end");
}
// Ends on its first run without calling back; the global ranking is requested by
// RemoteLeaderboards.
Engine::Task DataService::Leaderboard(ResponseCallback<UserData>) {
    co_return;
}
Engine::Task DataService::RemoteLeaderboards(ResponseCallback<LeaderboardData<UserData>> callback) {
    return SendOnFirstRun<LeaderboardData<UserData>>("GET", "/users/leaderboards", {}, std::move(callback));
}
Engine::Task DataService::Equip(std::shared_ptr<const PilotData> data, ResponseCallback<PilotData> callback) {
    return EquipPart(data, std::move(callback));
}
Engine::Task DataService::Equip(std::shared_ptr<const ArmorData> data, ResponseCallback<ArmorData> callback) {
    return EquipPart(data, std::move(callback));
}
Engine::Task DataService::Equip(std::shared_ptr<const LegData> data, ResponseCallback<LegData> callback) {
    return EquipPart(data, std::move(callback));
}
Engine::Task DataService::Equip(std::shared_ptr<const ShieldData> data,
                                ResponseCallback<ShieldData> callback) {
    return EquipPart(data, std::move(callback));
}
Engine::Task DataService::Equip(std::shared_ptr<const ArmData> data, ResponseCallback<ArmData> callback) {
    return EquipPart(data, std::move(callback));
}
Engine::Task DataService::Equip(std::shared_ptr<const CannonData> data,
                                ResponseCallback<CannonData> callback) {
    return EquipPart(data, std::move(callback));
}
// These four are prepared in the call, with the host and the token of that moment.
Engine::Task DataService::StartUnlockChest(std::shared_ptr<const ChestData> chest,
                                           ResponseCallback<ChestData> callback) {
    return SendWebRequest<ChestData>(Post("/chests/" + Id(chest, "the chest") + "/unlock"),
                                     std::move(callback));
}
Engine::Task DataService::OpenChest(std::shared_ptr<const ChestData> chest,
                                    ResponseCallback<ChestData> callback) {
    return SendWebRequest<ChestData>(Post("/chests/" + Id(chest, "the chest") + "/open"),
                                     std::move(callback));
}
// The part kind comes from the record's own type.
Engine::Task DataService::UpgradeItem(std::shared_ptr<const ItemData> itemData,
                                      ResponseCallback<ItemData> callback) {
    // As in EquipPart, the id is taken first so that a null part throws before its type is looked
    // up.
    const std::string id = Id(itemData, "the part to upgrade");
    return SendWebRequest<ItemData>(Post("/users/me/" + PartUrl(*itemData) + "/" + id + "/upgrade"),
                                    std::move(callback));
}
// Sends the absolute score, not a difference, to the profile path that SyncUser also uses.
Engine::Task DataService::SetScore(std::int32_t score, ResponseCallback<MyData> callback) {
    return SendOnFirstRun<MyData>("POST", "/users/me", {{"user[score]", Number(score)}}, std::move(callback));
}

// What the remote back end does not serve sends nothing: the task ends on its first run, without a
// frame's wait and without calling back.
Engine::Task DataService::SetGold(std::int32_t) {
    co_return;
}
Engine::Task DataService::UnlockAllItems() {
    co_return;
}
Engine::Task DataService::SetXP(std::int32_t) {
    co_return;
}
Engine::Task DataService::RefreshShop() {
    co_return;
}
Engine::Task DataService::ReduceChestTimeWithAd(std::shared_ptr<const ChestData>, std::int32_t) {
    co_return;
}
Engine::Task DataService::WinBattle() {
    co_return;
}
Engine::Task DataService::UnlockStoryBits() {
    co_return;
}
Engine::Task DataService::ReduceRequestTime() {
    co_return;
}
Engine::Task DataService::ResetDonations() {
    co_return;
}
Engine::Task DataService::IncreaseItems() {
    co_return;
}
Engine::Task DataService::PatchUser() {
    co_return;
}
Engine::Task DataService::PatchUserToken(std::string, std::string) {
    co_return;
}
Engine::Task DataService::PatchUserToken(std::int32_t, std::string) {
    co_return;
}
Engine::Task DataService::AddCards(std::shared_ptr<const ItemData>, std::int32_t) {
    co_return;
}
Engine::Task DataService::DonateCard(std::shared_ptr<const ItemData>, std::int32_t, std::int32_t,
                                     std::int32_t) {
    co_return;
}

// The unnamed last number is the price, which is dropped.
Engine::Task DataService::CreateClan(std::string clanName, std::int32_t badge, std::string clanDescription,
                                     ClanKind kind, std::int32_t trophies, std::int32_t,
                                     ResponseCallback<ClanData> callback) {
    // The back end sets the price itself.
    return SendOnFirstRun<ClanData>(
        "POST", "/clans", ClanFields(std::move(clanName), badge, std::move(clanDescription), kind, trophies),
        std::move(callback));
}
Engine::Task DataService::UpdateClan(std::int32_t clanId, std::int32_t badge, std::string clanDescription,
                                     ClanKind kind, std::int32_t trophies,
                                     ResponseCallback<ClanData> callback) {
    // Passes no name, so the request says nothing about it.
    return SendOnFirstRun<ClanData>(
        "POST", "/clans/" + Number(clanId),
        ClanFields(std::nullopt, badge, std::move(clanDescription), kind, trophies), std::move(callback));
}
Engine::Task DataService::SearchClan(std::string term, std::int32_t page,
                                     ResponseCallback<ClanData> callback) {
    // The term is free text from the player and must be escaped: an unescaped '&' in it would end
    // the term and begin another query parameter.
    return SendOnFirstRun<ClanData>("GET", "/clans?term=" + EscapeData(term) + "&page=" + Number(page), {},
                                    std::move(callback));
}
Engine::Task DataService::SearchUser(std::string term, std::int32_t page,
                                     ResponseCallback<UserData> callback) {
    return SendOnFirstRun<UserData>("GET", "/users?term=" + EscapeData(term) + "&page=" + Number(page), {},
                                    std::move(callback));
}
Engine::Task DataService::ClanLeaderboards(ResponseCallback<LeaderboardData<ClanData>> callback) {
    return SendOnFirstRun<LeaderboardData<ClanData>>("GET", "/clans/leaderboards", {}, std::move(callback));
}
Engine::Task DataService::CreateClanMemberInvite(std::int32_t clanId,
                                                 ResponseCallback<ClanMemberInviteData> callback) {
    return SendOnFirstRun<ClanMemberInviteData>("POST", "/clans/" + Number(clanId) + "/clan_member_invites",
                                                {}, std::move(callback));
}
// Posts to the same path as the overload above; only the clan_member_invite[user_id] field tells
// the back end that the invite is for one particular player.
Engine::Task DataService::CreateClanMemberInvite(std::int32_t clanId, std::int32_t invitedUserId,
                                                 ResponseCallback<ClanMemberInviteData> callback) {
    return SendOnFirstRun<ClanMemberInviteData>("POST", "/clans/" + Number(clanId) + "/clan_member_invites",
                                                {{"clan_member_invite[user_id]", Number(invitedUserId)}},
                                                std::move(callback));
}
Engine::Task DataService::CancelClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                 ResponseCallback<ClanMemberInviteData> callback) {
    return SendOnFirstRun<ClanMemberInviteData>("POST", InvitePath(clanId, clanMemberInviteId, "cancel"), {},
                                                std::move(callback));
}
Engine::Task DataService::AcceptClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                 ResponseCallback<ClanMemberInviteData> callback) {
    return SendOnFirstRun<ClanMemberInviteData>("POST", InvitePath(clanId, clanMemberInviteId, "accept"), {},
                                                std::move(callback));
}
Engine::Task DataService::RejectClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                 ResponseCallback<ClanMemberInviteData> callback) {
    return SendOnFirstRun<ClanMemberInviteData>("POST", InvitePath(clanId, clanMemberInviteId, "reject"), {},
                                                std::move(callback));
}
// Joining and leaving share this path and differ only in the HTTP method. No user id is sent, so
// the token is what identifies the player.
Engine::Task DataService::JoinClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback) {
    return SendOnFirstRun<ClanMemberData>("POST", "/clans/" + Number(clanId) + "/clan_members", {},
                                          std::move(callback));
}
// The only DELETE; its reply body is read like any other.
Engine::Task DataService::LeaveClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback) {
    return SendOnFirstRun<ClanMemberData>("DELETE", "/clans/" + Number(clanId) + "/clan_members", {},
                                          std::move(callback));
}
Engine::Task DataService::PromoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                            ResponseCallback<ClanMemberData> callback) {
    return SendOnFirstRun<ClanMemberData>("POST", MemberPath(clanId, clanMemberId, "promote"), {},
                                          std::move(callback));
}
Engine::Task DataService::DemoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                           ResponseCallback<ClanMemberData> callback) {
    return SendOnFirstRun<ClanMemberData>("POST", MemberPath(clanId, clanMemberId, "demote"), {},
                                          std::move(callback));
}
Engine::Task DataService::KickOutClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                            ResponseCallback<ClanMemberData> callback) {
    return SendOnFirstRun<ClanMemberData>("POST", MemberPath(clanId, clanMemberId, "kick_out"), {},
                                          std::move(callback));
}
Engine::Task DataService::BanClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                        ResponseCallback<ClanMemberData> callback) {
    return SendOnFirstRun<ClanMemberData>("POST", MemberPath(clanId, clanMemberId, "ban"), {},
                                          std::move(callback));
}

// Looks only at the save game: true means a non-empty token is stored, not that the back end still
// accepts it.
bool DataService::HasValidCredentials() const {
    const auto& account = SaveManager::Current().MyData;
    return account && account->Token && !account->Token->empty();
}

// Removes the token and keeps the rest of the player record. Requests prepared afterwards go out
// without X-TOKEN.
void DataService::ClearCredentials() {
    if (const auto& account = SaveManager::Current().MyData) {
        account->Token.reset();
    }
    // Saves even when there was no record to change. Unlike in AdoptReturnedToken, an exception
    // from the save reaches the caller.
    SaveManager::Save(true);
}

// The token as one byte per UTF-16 unit, empty when there is no record or no token. AddHeaders
// uses it for both the header and the signature.
std::vector<std::uint8_t> DataService::tokenBytes() const {
    std::vector<std::uint8_t> bytes;
    const auto& account = SaveManager::Current().MyData;
    if (!account || !account->Token) {
        return bytes;
    }
    for (char16_t unit : ToUtf16(*account->Token)) {
        // Units outside ASCII become '?': "aé" gives the two bytes 'a' and '?', and a character
        // that needs a surrogate pair gives two '?'. Tokens taken over by AdoptReturnedToken are
        // printable ASCII and pass unchanged.
        bytes.push_back(unit < 0x80 ? static_cast<std::uint8_t>(unit) : static_cast<std::uint8_t>('?'));
    }
    return bytes;
}

}  // namespace Velmor
