/*
 * Builds a user record for a battle out of a loadout: the mech comes from a row made up in the
 * query itself, and each part from the catalog table of its kind. The one connection and the one
 * command are set up by the constructor and reused by every Fighter call, which returns a new
 * record each time.
 */
#include "tools/balance/CatalogFighters.h"

#include <stdexcept>
#include <string>

#include "localbackend/PartKinds.h"
#include "localbackend/StubDataLoader.h"

namespace Velmor::Tools {

CatalogFighters::CatalogFighters(const std::filesystem::path& database)
    : connection(database.string(), SQLite::OPEN_READONLY), command(connection) {}

CatalogFighters::~CatalogFighters() = default;

std::shared_ptr<UserData> CatalogFighters::Fighter(const Loadout& loadout, std::int32_t id) {
    auto user = std::make_shared<UserData>();
    user->Id = id;
    user->SetRawName("Fighter " + std::to_string(id));
    // A row shaped like the back end's own mech row.
    const SqlRows mech = command.Query(
        "SELECT 0 AS id, 'Balance' AS name, @level AS level, 0 AS points, @hitPoints AS hit_points",
        {{"@level", loadout.MechLevel}, {"@hitPoints", BaseHitPoints}});
    user->MechData = std::make_unique<MechData>();
    // A select without a table gives exactly one row, so the first row can be taken without a
    // check.
    StubDataLoader::LoadMechData(*user->MechData, mech[0]);
    // Each part as an owned one: the catalog row with a level and no cards toward the next.
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        // SQL cannot bind a table name, so it is joined into the text from the kind's own
        // constant; the part name, which comes from the user, is bound.
        const std::string table = std::string(Kind::Name) + "s";
        const std::string& name = loadout.Part(Kind::Kind);
        const SqlRows rows = command.Query(
            "SELECT *, @level AS level, 0 AS points FROM " + table + " WHERE name = @name LIMIT 1",
            {{"@level", loadout.Level}, {"@name", name}});
        if (rows.empty()) {
            throw std::runtime_error("the catalog has no " + std::string(Kind::Name) + " named " + name);
        }
        auto part = std::make_unique<typename Kind::Record>();
        StubDataLoader::Load(*part, command, rows[0]);
        Kind::Equipped(*user) = std::move(part);
    });
    return user;
}

}  // namespace Velmor::Tools
