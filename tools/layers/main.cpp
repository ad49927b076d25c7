// Checks that every source includes only what its folder's layer may use; prints each include
// that breaks the rule and fails when there is one.
#include <cstdio>
#include <exception>

#include "tools/layers/IncludeCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOURCE_ROOT\n", argv[0]);
        return 2;
    }
    try {
        const Velmor::Tools::IncludeCheck check(Velmor::Tools::LayerRules::Project());
        std::size_t files = 0;
        const auto violations = check.CheckTree(argv[1], &files);
        for (const auto& violation : violations) {
            std::printf("%s\n", violation.Text().c_str());
        }
        if (!violations.empty()) {
            std::printf(violations.size() == 1 ? "%zu include breaks the layers\n"
                                               : "%zu includes break the layers\n",
                        violations.size());
            return 1;
        }
        std::printf("%zu sources: every include keeps to the layers\n", files);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmor_layer_check: %s\n", error.what());
        return 2;
    }
    return 0;
}
