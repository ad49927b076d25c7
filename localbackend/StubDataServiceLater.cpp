// The steps of the rebuild from the save game that belong to the profile restore. That operation
// comes later; until then the steps restore nothing.
#include "localbackend/StubDataService.h"

namespace Velmor {

void StubDataService::PatchUserHasItems(SqlCommand&, std::int32_t, std::int32_t, const MyData&) {}

void StubDataService::PatchChests(SqlCommand&, std::int32_t, const MyData&) {}

void StubDataService::PatchShopMechItems(SqlCommand&, std::int32_t, const MyData&) {}

}  // namespace Velmor
