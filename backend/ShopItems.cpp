/*
 * Builds the gold packs once, in a function-local static, and hands each caller a reference to
 * that same read-only list.
 */
#include "backend/ShopItems.h"

#include "backend/GoldPack.h"

namespace Velmor {

const std::vector<std::shared_ptr<const ShopItem>>& ShopItems::List() {
    static const std::vector<std::shared_ptr<const ShopItem>> list{
        std::make_shared<GoldPack>(60, 1000),
        std::make_shared<GoldPack>(500, 10000),
        std::make_shared<GoldPack>(4500, 100000),
    };
    return list;
}

}  // namespace Velmor
