#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backend/DataService.h"
#include "backend/FairRandomData.h"
#include "backend/StubServerEnvironment.h"
#include "core/DateTime.h"
#include "localbackend/SqlCommand.h"

namespace Velmor {

class LocalConnection;
class LocalRandom;
class LocalSession;

// The local back end: the service interface over one SQLite file in the writable data folder, the
// authority for the player's gold, gems, score, parts, chests, shop and battles against generated
// opponents.
//
// Every operation that touches the database is one transaction, begun and ended within one
// resumption of its task on the main thread, on the connection the service keeps. A failing statement rolls
// the whole operation back and answers with an error reply (HttpError, HttpErrorCode naming the failure)
// instead of not answering; what the operation would have installed or saved (the player record,
// the save game) waits for the commit. An operation started while another runs (one task awaiting
// another) joins its transaction: a failure of either keeps nothing of both.
class StubDataService : public DataService {
public:
    static constexpr std::string_view FileName = StubServerEnvironment::DatabaseFileName;
    // Failure codes of the error replies.
    static constexpr std::string_view DatabaseUnavailable = "database_unavailable";
    static constexpr std::string_view DatabaseError = "database_error";
    static constexpr std::string_view BadRow = "bad_row";
    static constexpr std::string_view NoPlayer = "no_player";
    static constexpr std::string_view OperationFailed = "operation_failed";
    // Codes of refused operations: what was asked cannot be done now; nothing changed. The states,
    // prices and balances they test are the database's, never the records the caller passed.
    static constexpr std::string_view BadRequest = "bad_request";
    // No such chest of the player's.
    static constexpr std::string_view ChestNotFound = "chest_not_found";
    static constexpr std::string_view ChestAlreadyOpen = "chest_already_open";
    // A slot chest whose timer was never started, or a crown chest short of its wins.
    static constexpr std::string_view ChestLocked = "chest_locked";
    // A shop chest whose wait until it can be bought is still running.
    static constexpr std::string_view ChestNotReady = "chest_not_ready";
    static constexpr std::string_view ChestAlreadyUnlocking = "chest_already_unlocking";
    static constexpr std::string_view NotEnoughGems = "not_enough_gems";
    static constexpr std::string_view NotEnoughGold = "not_enough_gold";
    // No such offer of the player's.
    static constexpr std::string_view OfferNotFound = "offer_not_found";
    static constexpr std::string_view OfferAlreadyBought = "offer_already_bought";
    static constexpr std::string_view OfferExpired = "offer_expired";
    // No such battle, or one of someone else's.
    static constexpr std::string_view BattleNotFound = "battle_not_found";
    static constexpr std::string_view BattleAlreadyFinished = "battle_already_finished";
    // The player does not own the part named.
    static constexpr std::string_view ItemNotOwned = "item_not_owned";
    static constexpr std::string_view NotEnoughCards = "not_enough_cards";
    // Thrown inside an operation that cannot do what was asked; its reply carries the code.
    class Refusal : public std::runtime_error {
    public:
        Refusal(std::string_view code, const std::string& why) : std::runtime_error(why), Code(code) {}
        std::string_view Code;
    };

    static constexpr std::array<std::int32_t, 3> SlotChest{0, 1, 2};
    static constexpr std::int32_t BattlesWonCountPerCrownChest = 7;
    // Wooden chests that end the tutorial.
    static constexpr std::int32_t TutorialWoodChestCount = 3;
    // The kinds of the slot chests won after the tutorial, in turn.
    static constexpr std::array<ChestKind, 20> ChestCycle{
        ChestKind::Silver, ChestKind::Silver, ChestKind::Gold,   ChestKind::Silver, ChestKind::Silver,
        ChestKind::Silver, ChestKind::Silver, ChestKind::Gold,   ChestKind::Silver, ChestKind::Silver,
        ChestKind::Gold,   ChestKind::Silver, ChestKind::Silver, ChestKind::Silver, ChestKind::Gold,
        ChestKind::Silver, ChestKind::Silver, ChestKind::Silver, ChestKind::Silver, ChestKind::Gold};
    // Hours until a shop chest can be bought; an unbought one gives way to the next kind of its
    // rotation after twice this.
    static constexpr std::int32_t ShopChestDelay = 24;
    // The reload writes the save game at most once a minute.
    static constexpr std::int32_t MyDataSaveGameFrecuencyInMinutes = 1;
    // Lifetime of a daily part offer.
    static constexpr std::int32_t ShopMechItemFrecuencyInHours = 24;
    // Gem price of a shop chest.
    static const std::map<ChestKind, std::int32_t>& ShopChestsCost();
    // Gold per card of a daily offer.
    static const std::map<ItemRarity, std::int32_t>& ShopItemsCost();
    // Divides the card count of the offer slot's chest kind into the offer's cards.
    static const std::map<ItemRarity, std::int32_t>& ShopMechItemsPoints();

    // The names of generated opponents; 745 distinct, a name listed twice is drawn twice as often.
    static const std::array<std::string_view, 760> DefenderNames;
    // The bot profiles that generated opponents fight with: the names of the bots' recorded play.
    static constexpr std::array<std::string_view, 4> DefenderBotNames{"tavine", "merko", "rudel", "ivra"};
    // Where battles are fought, in turn of the draw.
    static constexpr std::array<EnvironmentOptions, 3> Arenas{
        EnvironmentOptions::Pradera, EnvironmentOptions::Savana, EnvironmentOptions::Salar};
    // An opponent's score lies this far around the player's, moved twice as far per battle of a
    // winning or losing run.
    static constexpr std::int32_t ScoreSpread = 27;
    static constexpr std::int32_t GoldPerWin = 5;
    // The bot difficulty stored after a tutorial battle, and the one met after three losses in a row.
    static constexpr float TutorialDifficulty = -1;
    static constexpr float DifficultyAfterLossStreak = -0.2f;
    // The bots play difficulties in this range.
    static constexpr float MinBotDifficulty = -1;
    static constexpr float MaxBotDifficulty = 1;
    // Seconds a battle lasts beyond the configured length.
    static constexpr std::int32_t ExtraBattleLength = 3;
    static constexpr std::int32_t LeaderboardPageSize = 10;

    // The facade's debug switch: log the text of every statement (never its values).
    static inline bool DebugRequests = false;

    struct Options {
        // None: drawn from the device.
        std::shared_ptr<LocalRandom> Random;
        // The shipped database to copy; empty: FileName in the app's read-only assets folder.
        std::filesystem::path ShippedDatabase;
        // Seconds CreateBattle waits before it makes the battle, as long as a match found online
        // would take; none: a whole 1 or 2, drawn for each battle. Tests and benchmarks wait 0.
        std::optional<double> BattleWaitSeconds;
    };

    StubDataService();
    explicit StubDataService(Options options);
    ~StubDataService() override;

    // Makes the Stub environment serve this back end, and the records count a chest's cards by its
    // tables.
    static void Install();

    // Keeps the host (the database's path), then makes sure a usable database is there, copying the
    // shipped one when the file is missing or damaged.
    Engine::Task WakeUp(std::string host) override;
    Engine::Task GetConfig(ResponseCallback<ConfigData> callback) override;
    Engine::Task Vars(ResponseCallback<GameVarsData> callback) override;
    // A battle of the player against a new generated opponent who follows the player's score, mech
    // and parts; overrideScore (-1: none) stands for the player's score in the rules.
    Engine::Task CreateBattle(std::int32_t playerId, ResponseCallback<BattleData> callback,
                              std::int32_t overrideScore) override;
    // Ends one of the player's started battles, once: scores, gold, the winner's chests. A winner id
    // that is neither fighter is the opponent's win.
    Engine::Task FinishBattle(std::int32_t battleId, std::int32_t winnerId,
                              ResponseCallback<BattleData> callback) override;
    Engine::Task GetBattle(std::int32_t battleId, ResponseCallback<BattleData> callback) override;
    // The ten best of every user, generated opponents included, then ten around the player: a list
    // reply in which no row comes twice.
    Engine::Task Leaderboard(ResponseCallback<UserData> callback) override;
    // A battle created and won at once, in one transaction. No reply.
    Engine::Task WinBattle() override;
    Engine::Task CreateUser(std::string name, ResponseCallback<MyData> callback) override;
    // The remote back end's registration; never sent here (throws at the call).
    Engine::Task CreateUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                            std::int32_t battleCount, std::int32_t battleWonCount,
                            EquippedParts equippedParts, ResponseCallback<MyData> callback) override;
    Engine::Task SyncUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                          std::int32_t battleCount, std::int32_t battleWonCount, EquippedParts equippedParts,
                          ResponseCallback<MyData> callback) override;
    Engine::Task SendUserName(std::string name, ResponseCallback<MyData> callback) override;
    Engine::Task SendSocialData(std::string id, ResponseCallback<MyData> callback) override;
    Engine::Task SendFirebaseToken(std::string token, bool notificationsEnabled,
                                   ResponseCallback<ServerData> callback) override;
    Engine::Task RequestMatch(std::int32_t playerId, RegionLatencies latencyInMs,
                              ResponseCallback<MatchRequestData> callback) override;
    Engine::Task Equip(std::shared_ptr<const PilotData> data, ResponseCallback<PilotData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ArmorData> data, ResponseCallback<ArmorData> callback) override;
    Engine::Task Equip(std::shared_ptr<const LegData> data, ResponseCallback<LegData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ShieldData> data,
                       ResponseCallback<ShieldData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ArmData> data, ResponseCallback<ArmData> callback) override;
    Engine::Task Equip(std::shared_ptr<const CannonData> data,
                       ResponseCallback<CannonData> callback) override;
    // Replaces the login token `token` by the remote back end's.
    Engine::Task PatchUserToken(std::string remoteToken, std::string token) override;
    Engine::Task PatchUserToken(std::int32_t userId, std::string token) override;
    // Starts the timer of one of the player's locked slot chests.
    Engine::Task StartUnlockChest(std::shared_ptr<const ChestData> chest,
                                  ResponseCallback<ChestData> callback) override;
    // Opens one of the player's closed chests that is ready, or pays for it: the price in gems of
    // the time left, or a shop chest's price. The reply holds the opened chest with its cards.
    Engine::Task OpenChest(std::shared_ptr<const ChestData> chest,
                           ResponseCallback<ChestData> callback) override;
    // A watched ad moves the ready time of one of the player's running timers earlier. No reply.
    Engine::Task ReduceChestTimeWithAd(std::shared_ptr<const ChestData> chestData,
                                       std::int32_t minutesToReduce) override;
    // Buys one of the player's current daily offers, once, at its stored price.
    Engine::Task BuyMechItem(std::shared_ptr<const ShopMechItemData> shopMechItem,
                             ResponseCallback<ShopMechItemData> callback) override;
    // Gems for gold; the reply holds an empty record.
    Engine::Task BuyGold(std::shared_ptr<const GoldPack> goldPack,
                         ResponseCallback<ServerData> callback) override;
    // Ends the current offers and makes the shop chests available at once. No reply.
    Engine::Task RefreshShop() override;

    // Raises one of the player's parts by a level for its gold, when its stored cards and the
    // player's gold cover it; the mech gains the part's experience. The reply holds the part as
    // stored after the upgrade.
    Engine::Task UpgradeItem(std::shared_ptr<const ItemData> itemData,
                             ResponseCallback<ItemData> callback) override;
    // Cards donated to the player's request. A part the player does not own stays unowned. No reply.
    Engine::Task AddCards(std::shared_ptr<const ItemData> itemData, std::int32_t amount) override;
    // The donor's side of a donation: the cards go, and gold and mech experience come up to the
    // totals the caller computed, but never by more than the donation earns. No reply.
    Engine::Task DonateCard(std::shared_ptr<const ItemData> itemData, std::int32_t amount, std::int32_t gold,
                            std::int32_t xp) override;

    // The database takes over the save game's player record: numbers, parts and equipment, closed
    // chests, offers and the token. Runs in its first step; no reply and no reload (the callers
    // restart the app).
    Engine::Task PatchUser() override;

    // Debug and maintenance operations on the current player. None replies; each runs in its first
    // step but IncreaseItems.
    Engine::Task SetGold(std::int32_t gold) override;
    // Also ends the tutorial; the callback is never called.
    Engine::Task SetScore(std::int32_t score, ResponseCallback<MyData> callback) override;
    // Sets the mech's experience total; reaching the level's goal raises the level by one.
    Engine::Task SetXP(std::int32_t xp) override;
    // Every catalog part owned, each part with one card more.
    Engine::Task UnlockAllItems() override;
    // Ten cards more on every owned part.
    Engine::Task IncreaseItems() override;
    Engine::Task UnlockStoryBits() override;
    // The player's own card requests in the clan chat end within seconds.
    Engine::Task ReduceRequestTime() override;
    // The day's donations start again, and the player's donations to requests still open are undone.
    Engine::Task ResetDonations() override;

    // The database shell. SQLiteInit finishes in its first step.
    Engine::Task SQLiteInit();
    // Whether the file exists and answers the probe; a damaged file is deleted (with its journal
    // files) and gives false. Other failures (a locked or unreadable file) throw SQLite::Exception.
    bool IsDBCreated(const std::string& location);
    // Sets the journal mode and logs the connection's settings and SQLite's version.
    void SetupConnection(const std::string& location);
    // WakeUp found or made a database that operations can use.
    bool HasUsableDatabase() const { return usable; }
    const std::string& DatabaseLocation() const { return sqlDBLocation; }

    // The player profile's steps, run on the calling operation's command.
    struct NewUser {
        std::int32_t UserId = -1;
        std::int32_t MechId = -1;
    };
    // Inserts a user and its mech: a new guest named rawName with a random starting part of each
    // kind, or (with myData) the user that record describes, whose parts, chests and offers the
    // restore steps bring back when patchEnabled.
    NewUser CreateUser(SqlCommand& command, const std::string& rawName, const MyData* myData,
                       bool patchEnabled);
    // The reload: builds the player's record from the database and, once the operation has
    // committed, installs it as the app's current record and the save game's, counts a play-time
    // unit and writes the save game at most once a minute. None when the user has no row.
    std::shared_ptr<MyData> LoadMyData(SqlCommand& command, std::int32_t userId);
    // The user's mech as stored; MissingPlayerError without one.
    static MechData LoadMech(SqlCommand& command, std::int32_t userId);
    // Sets the mech's experience total; the level rises by one when the total reaches the goal of
    // the mech's level as loaded.
    static void SetMechPoints(SqlCommand& command, const MechData& mech, std::int64_t points);
    // The user's part of the kind and id with its level and cards, in a record of the kind's class;
    // none when the user does not own it.
    static std::shared_ptr<ItemData> LoadOwnedPart(SqlCommand& command, std::int32_t userId,
                                                   ItemKind itemKind, std::int32_t itemId);
    static void WriteUserToken(SqlCommand& command, std::int32_t userId, const std::string& token);
    // Grants and equips a random part of the kind available at the rank; -1 (nothing) without one.
    std::int32_t AddAndEquipSomeItemToUser(SqlCommand& command, ItemKind itemKind, std::int32_t userId,
                                           std::int32_t userRank, std::int32_t mechId);
    // Adds the points to an owned part, or makes the part owned at level 1 with them.
    static void AddItemToUser(SqlCommand& command, ItemKind itemKind, std::int32_t userId,
                              std::int32_t itemId, std::int32_t points);
    // Ownership is not checked.
    static void EquipItemToUser(SqlCommand& command, ItemKind itemKind, std::int32_t mechId,
                                std::int32_t itemId);
    // The owned parts of a kind, for the user bound as @userId, with the extra condition appended.
    static std::string UserHasItemsQuery(std::string_view select, ItemKind itemKind,
                                         std::string_view extraQuery);
    // The user's (@userId) wooden, silver and gold chests in a slot up to @highestSlot (or none, -1).
    static std::string UserSlotChestQuery(std::string_view select, std::string_view extraQuery);

    // Chest generation, run on the calling operation's command. Nothing is made in the tutorial
    // (but its wooden slot chests), while a closed chest of the same source exists, or into full
    // slots.
    static bool IsInTutorial(SqlCommand& command, std::int32_t userId);
    // The user's earned slot chests, open or closed, without the kind excluded.
    static std::int32_t UserSlotChestCount(SqlCommand& command, std::int32_t winnerId,
                                           std::optional<ChestKind> excludeChestKind = std::nullopt);
    // The slot of each closed earned slot chest, in row order.
    static std::vector<std::int32_t> UserClosedSlotChestSlots(SqlCommand& command, std::int32_t winnerId);
    // The chests say the tutorial is over: a silver or gold chest, or three wooden ones.
    static bool IsInTutorialAccordingToChests(SqlCommand& command, std::int32_t userId);
    // Sets the ready time of the user's chest: now plus its delay, with the first-time and
    // cool-down rules of the free, crown and shop chests.
    static void StartUnlock(SqlCommand& command, std::int32_t userId, std::int32_t chestId);
    // A locked chest in the lowest free slot, of the tutorial's or the cycle's kind; its id, or -1
    // when every slot holds a closed chest.
    static std::int32_t GenerateSlotChestIfPossible(SqlCommand& command, std::int32_t winnerId);
    static void GenerateFreeChestIfPossible(SqlCommand& command, std::int32_t winnerId);
    // A new crown chest counting battlesWon, or one more win on the closed one once its cool-down
    // is over (up to BattlesWonCountPerCrownChest).
    static void GenerateOrUpdateCrownChestIfPossible(SqlCommand& command, std::int32_t winnerId,
                                                     std::int32_t battlesWon);
    static void GenerateShopChestIfPossible(SqlCommand& command, std::int32_t userId, ChestKind chestKind,
                                            std::int32_t costAmount);
    // What a won battle brings its winner: a slot chest (its id, or -1), the end of the tutorial
    // when the chests say so, then the free chest and a win for the crown chest.
    static std::int32_t GenerateWinnerChests(SqlCommand& command, std::int32_t winnerId);
    // Where a shop chest's rotation stands, as the save game keeps it: the turn, and the local time
    // from which an unbought chest waits to give way to the next kind.
    struct ShopChestRotation {
        std::int32_t Index = 0;
        DateTime LastOpen;
        bool operator==(const ShopChestRotation&) const = default;
    };
    // The kind on sale in shop chest 1 (silver and gold) or 2 (the others) at the rank, at the local
    // time `localNow`. The rotation moves on after 48 hours unbought, then every 24 hours; the caller
    // keeps the moved rotation.
    static ChestKind GetShopChestKind(std::int32_t shopChest, std::int32_t rank, ShopChestRotation& rotation,
                                      DateTime localNow);

    // The fair-random bags an operation draws from: a copy of the save game's, which replaces them
    // once the operation has committed.
    struct CardBags {
        Velmor::FairRandomData Bags;
        // The bags follow the current refill rules (the preference "ShuffleAlreadyFixed" is 2).
        bool Fixed = false;
        bool Regenerated = false;
        bool Drawn = false;
    };
    // Refills every bag for the rank: the unread rest of a bag is kept in order, trimmed of the
    // draws above the rank's rate, and the draws it lacks are shuffled and appended.
    static void GenerateNewFairRandomArrays(Velmor::FairRandomData& bags, std::int32_t userRank,
                                            RandomGenerator& random);
    // The cards of each rarity (Rare, Epic, Legend, then Common) of one chest: the guaranteed ones
    // plus one draw from each bag of the kind (but for Wood, Epic and Legend chests). The bags are
    // refilled first when the rank changed, they predate the current rules or a bag cannot draw.
    // Common is the card count less all others, negative when the guaranteed cards exceed it.
    static std::map<ItemRarity, std::int32_t> EffectiveCardsByRarity(CardBags& bags, ChestKind chestKind,
                                                                     std::int32_t userRank,
                                                                     RandomGenerator& random);
    // A catalog part of the kind and rarity open at the rank (drawn by SQL's random()), within the
    // included ids and outside the excluded ones (an empty list: no condition). Unless for the
    // shop, a miss (or noMatterRank) takes the part of the lowest rank requirement instead. -1: none.
    static std::int32_t SelectItem(SqlCommand& command, std::int32_t userRank, ItemKind itemKind,
                                   ItemRarity itemRarity, bool noMatterRank, bool isShopMechItem,
                                   const std::vector<std::int32_t>& includeItemIds = {},
                                   const std::vector<std::int32_t>& excludeItemIds = {});
    // Adds cards of a part to a chest; returns the part's id.
    static std::int32_t AddItemToChest(SqlCommand& command, std::int32_t chestId, ItemKind itemKind,
                                       std::int32_t itemId, std::int32_t points);
    // The kind's catalog joined with its entries of the chest bound as @chestId whose rarity is
    // bound as @rarity, with the extra condition appended.
    static std::string ChestHasItemsQuery(std::string_view select, ItemKind itemKind,
                                          std::string_view extraQuery);

    // The daily shop. Keeps the first current free offer and the first two priced ones, deletes the
    // others and fills the empty slots (slot 0 free, 1 and 2 for gold).
    void GenerateShopMechItemsIfPossible(SqlCommand& command, std::int32_t userId);
    struct ShopChoice {
        ItemKind Kind = ItemKind::Pilot;
        // -1: the player owns nothing the slot may offer.
        std::int32_t ItemId = -1;
        std::int32_t Points = 0;
        ItemRarity Rarity = ItemRarity::Common;
    };
    // The offer for slot 0, 1 or 2 made at `now` and ending at `expiredAt`: cards of a part the
    // player owns, of a rarity the slot allows, not on offer now (nor, for a player with six parts
    // besides pilots, in the last day). std::invalid_argument for another slot.
    ShopChoice SelectItem(SqlCommand& command, std::int32_t userId, DateTime now, DateTime expiredAt,
                          std::int32_t index);
    // The kinds, in order, of which the user owns a part; no pilots up to rank 2.
    static std::vector<ItemKind> UserHasItemKinds(SqlCommand& command, std::int32_t userId,
                                                  std::int32_t userRank);
    // The distinct rarities of the user's parts of the kind.
    static std::vector<ItemRarity> UserHasItemRarities(SqlCommand& command, std::int32_t userId,
                                                       ItemKind itemKind);

    // Battles against generated opponents, run on the calling operation's command.
    // Makes the opponent for the attacker on a run of lastStrikeCount wins (or losses, below 0).
    NewUser CreateDefender(SqlCommand& command, const UserData& attackerData, std::int32_t lastStrikeCount);
    // The player's current run among the last three finished battles outside the tutorial: wins
    // (1 to 3), losses (-1 to -3) or none.
    static std::int32_t getLastStreak(SqlCommand& command, std::int32_t playerId);
    // The score change of `me` after a "win" and after a "lose" against the rival, by the expected
    // result of their scores and the configured factor.
    static std::map<std::string, std::int32_t> CalculateOffer(const UserData& me, const UserData& rival);
    static std::int32_t GetBattleCount(SqlCommand& command, std::int32_t playerId);
    // Fills the record from the battle's row with both fighters, patched for the battle; false (the
    // record as it was) without the row.
    static bool LoadBattle(SqlCommand& command, std::int32_t battleId, BattleData& battleData);
    // Both fighters play the battle's difficulty for the configured length.
    static void PatchBattleDataWithFirebaseRemoteConfig(BattleData& battleData);
    // A battle made in the tutorial is fought at level 1 against the trainer in Pradera.
    static void PatchBattleDataForTutorial(BattleData& battleData);
    // The steps of CreateBattle and FinishBattle. The new battle's id; MissingPlayerError without
    // the player's row.
    std::int32_t CreateBattle(SqlCommand& command, std::int32_t playerId, std::int32_t overrideScore);
    void FinishBattle(SqlCommand& command, std::int32_t battleId, std::int32_t winnerId);

    // The restore from the save game, on the calling operation's command: the user's parts with
    // their levels and the equipment, the closed chests, the offers still valid for their slots.
    void PatchUserHasItems(SqlCommand& command, std::int32_t userId, std::int32_t mechId,
                           const MyData& myData);
    void PatchChests(SqlCommand& command, std::int32_t userId, const MyData& myData);
    void PatchShopMechItems(SqlCommand& command, std::int32_t userId, const MyData& myData);

    // Sees every statement with its values written in; for benchmarks that replay them bare.
    void SetStatementObserver(SqlCommand::Observer statementObserver) {
        observer = std::move(statementObserver);
    }

protected:
    // The operation needs the app's current player record and there is none.
    class MissingPlayerError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Runs work as one transaction (or inside the running one). True when it was kept; otherwise the
    // failure is logged and set on `failure` (HttpError and the code naming it).
    bool RunInTransaction(std::string_view operation, const std::function<void(SqlCommand&)>& work,
                          ReplyEnvelope& failure);
    // Runs after the running operation has committed; at once when none runs.
    void AfterCommit(std::function<void()> action);
    // Writes the save game (with the cloud hand-off) once the running operation's kept actions have
    // all changed it: one write however many of them asked. At once outside those actions.
    void SaveGameWhenKept();

private:
    template <typename T>
    Engine::Task EquipPart(std::shared_ptr<const T> data, ResponseCallback<T> callback);
    // Opens the player's closed chest of that row: its price, its rewards, its cards.
    std::shared_ptr<ChestData> OpenChest(SqlCommand& command, std::int32_t userId, const SqlRow& chest);
    void AddChestCards(SqlCommand& command, std::int32_t chestId, ChestKind kind, std::int32_t rank,
                       std::int32_t userId, CardBags& bags);
    // The player's closed chest the client named, as the database holds it. Refuses a missing player
    // record or chest, a chest of someone else's, and an open chest.
    static SqlRows ClosedChestOf(SqlCommand& command, const std::shared_ptr<MyData>& player,
                                 const std::shared_ptr<const ChestData>& chest);
    // The chest's row as a record owned by the player's record; none without the row.
    static std::shared_ptr<ChestData> LoadChestById(SqlCommand& command, const std::shared_ptr<MyData>& owner,
                                                    std::int32_t chestId);
    // Runs work on the current player as one transaction, then the reload; refused without a player.
    // For the operations without a reply: a failure is logged.
    void RunForPlayer(std::string_view operation,
                      const std::function<void(SqlCommand&, const MyData&)>& work);
    // The wait before a battle is made: the one set, or a whole 1 or 2 seconds.
    double BattleWait();
    // Runs a battle operation's steps, which name the battle, as one transaction and answers with
    // that battle (loaded only for a callback).
    void AnswerWithBattle(std::string_view operation, const std::function<std::int32_t(SqlCommand&)>& steps,
                          const ResponseCallback<BattleData>& callback);
    // Copies the shipped database to the location; false (logged) when it cannot.
    bool CopyShippedDatabase();
    // Writes the save game at the reload's pace, or at once with saveNow.
    void InstallMyData(const std::shared_ptr<MyData>& record, bool saveNow);

    std::shared_ptr<LocalRandom> random;
    std::filesystem::path shippedDatabase;
    std::optional<double> battleWaitSeconds;
    std::string sqlDBLocation;
    bool usable = false;
    // Why there is no usable database, for the log of each refused operation.
    std::string unusableWhy = "the local back end has not woken up";
    // Opened by the first operation after WakeUp and kept.
    std::unique_ptr<LocalConnection> connection;
    LocalSession* session = nullptr;
    // The kept actions of an operation are running, and whether one of them asked for a save.
    bool keeping = false;
    bool saveWanted = false;
    // Local time of the reload's last save-game write; the first reload of a run writes.
    DateTime lastSaveGame;
    SqlCommand::Observer observer;
};

}  // namespace Velmor
