#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "localbackend/SqlCommand.h"
#include "records/UserData.h"
#include "tools/balance/Loadout.h"

namespace Velmor::Tools {

// Fighters as the local back end hands them out: each part read from the catalog of a database
// and given its level with the back end's own loader, so hit points, defence and damage grow by
// level exactly as they do in the game.
class CatalogFighters {
public:
    // The hit points a new player's mech starts with at level 1.
    static constexpr double BaseHitPoints = 100;

    // Opens the database read-only; a file that cannot be opened throws SQLite::Exception.
    explicit CatalogFighters(const std::filesystem::path& database);
    ~CatalogFighters();

    // A user record with the loadout's mech and parts equipped; a part name the catalog does not
    // have throws std::runtime_error naming it.
    std::shared_ptr<UserData> Fighter(const Loadout& loadout, std::int32_t id);

private:
    SQLite::Database connection;
    SqlCommand command;
};

}  // namespace Velmor::Tools
