// The steps of the reload and of the rebuild from the save game that belong to chest generation, the
// daily shop and the profile restore. Those operations come later; until then the steps make and
// restore nothing, and the shop chests on sale are the first of each rotation.
#include "localbackend/StubDataService.h"

namespace Velmor {

ChestKind StubDataService::GetShopChestKind(std::int32_t shopChest, std::int32_t) {
    return shopChest == 2 ? ChestKind::Crown : ChestKind::Silver;
}

void StubDataService::GenerateShopChestIfPossible(SqlCommand&, std::int32_t, ChestKind, std::int32_t) {}

void StubDataService::GenerateShopMechItemsIfPossible(SqlCommand&, std::int32_t) {}

void StubDataService::PatchUserHasItems(SqlCommand&, std::int32_t, std::int32_t, const MyData&) {}

void StubDataService::PatchChests(SqlCommand&, std::int32_t, const MyData&) {}

void StubDataService::PatchShopMechItems(SqlCommand&, std::int32_t, const MyData&) {}

}  // namespace Velmor
