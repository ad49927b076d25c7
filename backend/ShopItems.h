#pragma once

#include <memory>
#include <vector>

#include "backend/ShopItem.h"

namespace Velmor {

// The shop's list of entries, made on first use. It ends with the gold packs: 60 gems for 1,000
// gold, 500 for 10,000 and 4,500 for 100,000.
class ShopItems {
public:
    static const std::vector<std::shared_ptr<const ShopItem>>& List();
};

}  // namespace Velmor
