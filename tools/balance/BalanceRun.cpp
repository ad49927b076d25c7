/*
 * Plays each row loadout against each column loadout in both seats over a run of seeds, and turns
 * the results into a text report. RunBalance first checks the pairings and lists the battles as
 * tasks, then lets threads take them by an atomic index, and adds up the outcomes on one thread
 * after all have joined. When both sides have the same loadouts and driver, only one half of the
 * matrix is played and the other is mirrored from it. FormatReport works the sides out again from
 * the options, so it needs the ones the report was made with.
 */
#include "tools/balance/BalanceRun.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/EnumNames.h"
#include "core/gameplay/Frame.h"
#include "records/BattleData.h"
#include "simulation/content/ContentValidator.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/contentfiles/FileData.h"
#include "simulation/fighter/Player.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/world/Game.h"
#include "tools/balance/CatalogFighters.h"

namespace Velmor::Tools {

namespace {

// One battle to play: a pairing, the row's seat and the battle's seed.
struct Task {
    // Row and Column are indexes into the options' loadouts. RowSeat is 0 when the row plays as
    // Player1 and 1 when it plays as Player2.
    std::size_t Row = 0;
    std::size_t Column = 0;
    int RowSeat = 0;
    std::int32_t Seed = 0;
};

struct LandedHit {
    PlayerAction Action = PlayerAction::None;
    float Damage = 0.0f;
};

struct Outcome {
    // 1 the row won, -1 the column, 0 a draw.
    int RowResult = 0;
    bool KnockOut = false;
    std::int32_t Ticks = 0;
    std::vector<LandedHit> Hits;
};

// p1 and p2 are the fighters by seat, not by row and column; the caller has already swapped them.
// The content is shared by all battles, while the records are made for this one.
std::shared_ptr<BattleData> MakeBattle(const std::shared_ptr<const GameDataHolder>& content,
                                       CatalogFighters& fighters, const Loadout& p1, const Loadout& p2,
                                       const BalanceOptions& options, std::int32_t seed) {
    auto battle = std::make_shared<BattleData>();
    battle->GameDataHolder = content;
    battle->UserData1 = fighters.Fighter(p1, 1);
    battle->UserData2 = fighters.Fighter(p2, 2);
    battle->LengthInSeconds = options.Seconds;
    battle->Seed = seed;
    battle->IsLocal = true;
    return battle;
}

Outcome Play(const BattleData& battle, const FighterSpec& p1, const FighterSpec& p2, int rowSeat) {
    BotBattle run(battle, p1, p2, static_cast<std::uint64_t>(battle.Seed));
    // Caps the battle at its length plus one tick: 30 seconds allow up to FirstTick + 1801.
    // StepTick returning false ends it sooner.
    const std::int32_t lastTick = Simulation::HeadlessBattle::FirstTick + battle.LengthInSeconds * 60 + 1;
    Outcome outcome;
    while (run.NextTick() < lastTick && run.StepTick()) {
        for (const Player* player : {run.World().Player1.get(), run.World().Player2.get()}) {
            // A player holds one last hit, so it is read after each tick, before a later one can
            // replace it. Blocked hits and hits on an invincible fighter do not count as landed.
            const Hit& hit = player->lastHit;
            if (hit.Valid && !hit.Blocked && !hit.Invincible) {
                outcome.Hits.push_back({hit.PlayerAction, hit.Damage});
            }
        }
    }
    const Simulation::BattleResult result = Simulation::HeadlessBattle::Result(run.World());
    // Winner is 0 for a draw and otherwise the player's number. With the row in seat 1 its number
    // is 2, so a Winner of 2 gives 1 and a Winner of 1 gives -1.
    const int rowPlayer = rowSeat + 1;
    outcome.RowResult = result.Winner == 0 ? 0 : result.Winner == rowPlayer ? 1 : -1;
    // The lower of the two healths decides, so a draw in which both are down is a knock-out too.
    outcome.KnockOut = std::min(result.Health1, result.Health2) <= 0.0f;
    outcome.Ticks = result.Ticks;
    return outcome;
}

// Order matters: the same loadouts listed differently are not the same sides, because the
// mirroring relies on index i meaning the same loadout in the rows and in the columns.
bool SameSides(const BalanceOptions& options) {
    if (options.Rows.size() != options.Columns.size() ||
        !(options.RowDriver.Kind == options.ColumnDriver.Kind &&
          options.RowDriver.Profile == options.ColumnDriver.Profile &&
          options.RowDriver.Difficulty == options.ColumnDriver.Difficulty)) {
        return false;
    }
    for (std::size_t i = 0; i < options.Rows.size(); ++i) {
        if (options.Rows[i].Text() != options.Columns[i].Text()) {
            return false;
        }
    }
    return true;
}

std::string Number(double value, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double Share(std::int32_t part, std::int32_t whole) {
    // An empty whole gives 0 instead of a division by zero. The 100.0 comes first, so the sum is
    // done in doubles: 1 of 3 gives 33.3 and not 0.
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

std::string Label(std::size_t index, bool column) {
    const char first = column ? 'a' : 'A';
    // Rows run A, B and so on, columns a, b; past 26 the index itself is added, so index 26 is A26
    // or a26.
    return index < 26 ? std::string(1, static_cast<char>(first + index))
                      : std::string(1, first) + std::to_string(index);
}

std::string DriverText(const FighterSpec& spec) {
    switch (spec.Kind) {
        case FighterSpec::Kind::Random:
            return "random";
        case FighterSpec::Kind::Script:
            return "script";
        case FighterSpec::Kind::Idle:
            return "idle";
        case FighterSpec::Kind::Dummy:
            return "dummy";
        case FighterSpec::Kind::Bot:
            break;
    }
    // Only a bot gets here, the other kinds having returned. Two decimals keep difficulties such
    // as 0.25 apart, which one decimal would not.
    return "bot:" + spec.Profile + ":" + Number(spec.Difficulty, 2);
}

// One matrix: a cell's text from its pairing, "-" where none was played.
template <typename CellText>
void AppendMatrix(std::string& out, const std::string& title, const BalanceReport& report, bool sameLabels,
                  CellText cellText) {
    constexpr int Width = 12;
    char cell[64];
    out += title + "\n";
    std::snprintf(cell, sizeof cell, "%4s", "");
    out += cell;
    const std::size_t columns = report.Pairings.empty() ? 0 : report.Pairings[0].size();
    for (std::size_t column = 0; column < columns; ++column) {
        // When both sides are the same the columns take the rows' capital letters, since only one
        // list of loadouts is printed.
        std::snprintf(cell, sizeof cell, "%*s", Width, Label(column, !sameLabels).c_str());
        out += cell;
    }
    out += "\n";
    for (std::size_t row = 0; row < report.Pairings.size(); ++row) {
        std::snprintf(cell, sizeof cell, "%4s", Label(row, false).c_str());
        out += cell;
        for (const auto& pairing : report.Pairings[row]) {
            // The string from cellText lives until the end of this statement, so its characters
            // are still there while snprintf copies them.
            std::snprintf(cell, sizeof cell, "%*s", Width, pairing ? cellText(*pairing).c_str() : "-");
            out += cell;
        }
        out += "\n";
    }
}

}  // namespace

// The same battles seen from the column's side. Battles, draws, knock-outs and lengths are the
// same for both and are kept as copied.
PairingStats PairingStats::Mirrored() const {
    PairingStats mirror = *this;
    for (int seat = 0; seat < 2; ++seat) {
        // When the old row sat in seat 0 the old column sat in seat 1, so the counts change
        // places: 10 and 8 become 8 and 10.
        mirror.RowBattlesBySeat[seat] = RowBattlesBySeat[1 - seat];
    }
    std::swap(mirror.Wins[0], mirror.Wins[1]);
    // The second index is the winner's own seat already, so only the sides are swapped, not the
    // seats.
    std::swap(mirror.WinsBySeat[0], mirror.WinsBySeat[1]);
    std::swap(mirror.KnockOutWins[0], mirror.KnockOutWins[1]);
    return mirror;
}

// Takes a copy because the search reorders the values. For 4, 1, 3, 2 the middle index is 2, which
// holds 3 after the partial sort; the largest value before it is 2, and the median is 2.5. No
// values give 0.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) {
        return upper;
    }
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2.0;
}

BalanceReport RunBalance(const BalanceOptions& options) {
    auto content = std::make_shared<const GameDataHolder>(FileData::LoadData(options.Resources));
    const bool mirrored = SameSides(options);
    std::vector<Task> tasks;
    {
        // Every pairing's records are checked against the content before any battle runs.
        CatalogFighters fighters(options.Database);
        // Each loadout is built once and dropped, even one that no pairing will use, so an error
        // from the catalog comes before the battles start.
        for (const auto* loadouts : {&options.Rows, &options.Columns}) {
            for (const Loadout& loadout : *loadouts) {
                fighters.Fighter(loadout, 1);
            }
        }
        for (std::size_t row = 0; row < options.Rows.size(); ++row) {
            // With equal sides the column starts after the row, which leaves out the diagonal and
            // the lower half: three loadouts give 3 pairings instead of 9.
            for (std::size_t column = mirrored ? row + 1 : 0; column < options.Columns.size(); ++column) {
                const auto battle = MakeBattle(content, fighters, options.Rows[row], options.Columns[column],
                                               options, options.Seed);
                ContentValidator::ValidateBattleReply(
                    *content, *battle,
                    options.Rows[row].Text() + " against " + options.Columns[column].Text());
                for (int seat = 0; seat < 2; ++seat) {
                    for (std::int32_t i = 0; i < options.BattlesPerSeat; ++i) {
                        // The same seeds are used in both seats, so the two orders differ in
                        // seating and not in luck. Three pairings with 10 battles a seat make 3 *
                        // 2 * 10 = 60 tasks.
                        tasks.push_back({row, column, seat, options.Seed + i});
                    }
                }
            }
        }
    }

    if (tasks.empty()) {
        throw std::runtime_error(
            "no pairing to play: a loadout meets itself only with a rival unlike the bot");
    }

    // Sized before the threads start and not resized after, so each thread can write its own
    // elements without a lock.
    std::vector<Outcome> outcomes(tasks.size());
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            // Each thread opens a catalog of its own; only the content and the options, which are
            // not changed, are shared.
            CatalogFighters fighters(options.Database);
            // next++ hands out each index once, so no battle is played twice. A thread stops when
            // its index reaches the number of tasks.
            for (std::size_t i = next++; i < tasks.size(); i = next++) {
                const Task& task = tasks[i];
                const Loadout& row = options.Rows[task.Row];
                const Loadout& column = options.Columns[task.Column];
                const bool rowFirst = task.RowSeat == 0;
                const auto battle = MakeBattle(content, fighters, rowFirst ? row : column,
                                               rowFirst ? column : row, options, task.Seed);
                // The drivers change seats together with the loadouts, and the last argument tells
                // Play where the row sits.
                outcomes[i] = rowFirst ? Play(*battle, options.RowDriver, options.ColumnDriver, 0)
                                       : Play(*battle, options.ColumnDriver, options.RowDriver, 1);
            }
        } catch (...) {
            // An exception that left a thread's function would end the program, so it is kept for
            // the caller. Moving next to the end lets the other threads finish the battle in hand
            // and take no more.
            const std::lock_guard lock(failureLock);
            failure = std::current_exception();
            next = tasks.size();
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works as well: 4 threads mean 3 started here. A
    // count of 0 or less leaves the caller alone.
    for (std::int32_t i = 1; i < std::max(1, options.Threads); ++i) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Read without the lock, which is fine after the joins: no other thread is left to write it.
    if (failure) {
        std::rethrow_exception(failure);
    }

    BalanceReport report;
    report.Pairings.assign(options.Rows.size(),
                           std::vector<std::optional<PairingStats>>(options.Columns.size()));
    // Goes through the outcomes in task order, so the report does not depend on which thread
    // finished first.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const Task& task = tasks[i];
        const Outcome& outcome = outcomes[i];
        auto& cell = report.Pairings[task.Row][task.Column];
        if (!cell) {
            cell.emplace();
        }
        ++cell->Battles;
        ++cell->RowBattlesBySeat[task.RowSeat];
        cell->Ticks.push_back(outcome.Ticks);
        cell->KnockOuts += outcome.KnockOut ? 1 : 0;
        if (outcome.RowResult == 0) {
            ++cell->Draws;
        } else {
            const int side = outcome.RowResult > 0 ? 0 : 1;
            // The winner's seat: the row's own if it won, else the opposite one. With the row in
            // seat 0 a win of the column is counted under side 1, seat 1.
            const int seat = side == 0 ? task.RowSeat : 1 - task.RowSeat;
            ++cell->Wins[side];
            ++cell->WinsBySeat[side][seat];
            cell->KnockOutWins[side] += outcome.KnockOut ? 1 : 0;
        }
        for (const LandedHit& hit : outcome.Hits) {
            report.HitDamage[hit.Action].push_back(hit.Damage);
        }
    }
    if (mirrored) {
        for (std::size_t row = 0; row < options.Rows.size(); ++row) {
            for (std::size_t column = row + 1; column < options.Columns.size(); ++column) {
                // The cell read here is filled: there was at least one task, so each pairing above
                // the diagonal had battles. The diagonal itself stays empty and is printed as a
                // dash. Hit damages are not touched, so they count once.
                report.Pairings[column][row] = report.Pairings[row][column]->Mirrored();
            }
        }
    }
    return report;
}

std::string FormatReport(const BalanceOptions& options, const BalanceReport& report) {
    const bool same = SameSides(options);
    std::string out = "Rows play as " + DriverText(options.RowDriver) + ", columns as " +
                      DriverText(options.ColumnDriver) + "; " + std::to_string(options.BattlesPerSeat) +
                      " battles of " + std::to_string(options.Seconds) + " s in each seat order, seeds " +
                      std::to_string(options.Seed) + " to " +
                      std::to_string(options.Seed + options.BattlesPerSeat - 1) + "\n";
    for (std::size_t row = 0; row < options.Rows.size(); ++row) {
        out += "  " + Label(row, false) + "  " + options.Rows[row].Text() + "\n";
    }
    if (!same) {
        for (std::size_t column = 0; column < options.Columns.size(); ++column) {
            out += "  " + Label(column, true) + "  " + options.Columns[column].Text() + "\n";
        }
    }
    AppendMatrix(out, "Row's wins, both seats (%):", report, same,
                 [](const PairingStats& p) { return Number(Share(p.Wins[0], p.Battles)); });
    AppendMatrix(out, "Row's wins as Player1 / as Player2 (%):", report, same, [](const PairingStats& p) {
        // Each share is taken of the battles the row played in that seat, not of all its battles.
        return Number(Share(p.WinsBySeat[0][0], p.RowBattlesBySeat[0]), 0) + " / " +
               Number(Share(p.WinsBySeat[0][1], p.RowBattlesBySeat[1]), 0);
    });
    AppendMatrix(out, "Row's wins by knock-out (%):", report, same,
                 [](const PairingStats& p) { return Number(Share(p.KnockOutWins[0], p.Battles)); });
    AppendMatrix(out, "Battles ended by knock-out (%):", report, same,
                 [](const PairingStats& p) { return Number(Share(p.KnockOuts, p.Battles)); });
    AppendMatrix(out, "Median length (s):", report, same, [](const PairingStats& p) {
        return Number(Median(std::vector<double>(p.Ticks.begin(), p.Ticks.end())) / 60.0);
    });

    out += "Landed hits by attack kind (damage after defence):\n";
    char line[96];
    std::snprintf(line, sizeof line, "  %-14s %8s %8s\n", "attack", "hits", "median");
    out += line;
    for (const auto& [action, damage] : report.HitDamage) {
        std::snprintf(line, sizeof line, "  %-14s %8zu %8.2f\n", std::string(EnumName(action)).c_str(),
                      damage.size(), Median(std::vector<double>(damage.begin(), damage.end())));
        out += line;
    }

    // Each battle once: a mirrored pairing repeats its twin.
    std::int32_t battles = 0;
    std::int32_t knockOuts = 0;
    std::int32_t draws = 0;
    std::vector<double> ticks;
    // Start at the far ends, so the first pairing sets both.
    double lowest = 100.0;
    double highest = 0.0;
    for (std::size_t row = 0; row < report.Pairings.size(); ++row) {
        for (std::size_t column = 0; column < report.Pairings[row].size(); ++column) {
            const auto& pairing = report.Pairings[row][column];
            if (!pairing) {
                continue;
            }
            // Taken before the twin is skipped, so both views count: 70 % for A over B without
            // draws gives a range from 30 to 70, while the battles are added once.
            lowest = std::min(lowest, Share(pairing->Wins[0], pairing->Battles));
            highest = std::max(highest, Share(pairing->Wins[0], pairing->Battles));
            if (same && column < row) {
                continue;
            }
            battles += pairing->Battles;
            knockOuts += pairing->KnockOuts;
            draws += pairing->Draws;
            // Gathers the single lengths, so the summary's median is over all battles and not a
            // median of the pairings' medians.
            ticks.insert(ticks.end(), pairing->Ticks.begin(), pairing->Ticks.end());
        }
    }
    out += "Summary: " + std::to_string(battles) + " battles, " + Number(Share(knockOuts, battles)) +
           " % by knock-out, median length " + Number(Median(ticks) / 60.0) + " s, " + std::to_string(draws) +
           " drawn; row win rates from " + Number(lowest) + " % to " + Number(highest) + " %\n";
    return out;
}

}  // namespace Velmor::Tools
