#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/gameplay/PlayerAction.h"
#include "tools/balance/Loadout.h"
#include "tools/battle/BotBattle.h"

namespace Velmor::Tools {

struct BalanceOptions {
    // The shipped database (its catalog) and the battle content folder.
    std::filesystem::path Database;
    std::string Resources;
    // Every row meets every column; with the same list and the same driver on both sides, each
    // pairing is played once and its mirror filled from it.
    std::vector<Loadout> Rows;
    std::vector<Loadout> Columns;
    FighterSpec RowDriver;
    FighterSpec ColumnDriver;
    // Seeded battles of each pairing in each seat order (seed, seed + 1, ...).
    std::int32_t BattlesPerSeat = 100;
    std::int32_t Seed = 1;
    std::int32_t Seconds = 60;
    // Battles are independent and each is deterministic: any number of threads gives one result.
    std::int32_t Threads = 4;
};

// What the battles of one pairing came to. Side 0 is the row, side 1 the column; a seat is 0 for
// Player1 and 1 for Player2.
struct PairingStats {
    std::int32_t Battles = 0;
    std::int32_t Draws = 0;
    std::int32_t KnockOuts = 0;
    // The battles in which the row sat in each seat.
    std::int32_t RowBattlesBySeat[2] = {0, 0};
    std::int32_t Wins[2] = {0, 0};
    // [side][the seat the side sat in].
    std::int32_t WinsBySeat[2][2] = {{0, 0}, {0, 0}};
    std::int32_t KnockOutWins[2] = {0, 0};
    // Every battle's last tick.
    std::vector<std::int32_t> Ticks;

    // The same battles seen from the column.
    PairingStats Mirrored() const;
};

struct BalanceReport {
    // [row][column]; empty where a loadout would meet itself with the same driver.
    std::vector<std::vector<std::optional<PairingStats>>> Pairings;
    // The damage of every landed hit (neither guarded nor dodged) after the defender's defence, by the
    // attack that landed it.
    std::map<PlayerAction, std::vector<float>> HitDamage;
};

BalanceReport RunBalance(const BalanceOptions& options);

// The matrices (win rate, wins by seat, knock-outs, median length), the landed hits by attack kind
// and one summary line, as the tool prints them.
std::string FormatReport(const BalanceOptions& options, const BalanceReport& report);

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> values);

}  // namespace Velmor::Tools
