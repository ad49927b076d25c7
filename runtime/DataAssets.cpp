/*
 * Holds the one shared registry, built when Shared is first called.
 */
#include "runtime/DataAssets.h"

namespace Velmor {

DataAssets& DataAssets::Shared() {
    static DataAssets shared;
    return shared;
}

}  // namespace Velmor
