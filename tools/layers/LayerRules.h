#pragma once

#include <string>
#include <vector>

namespace Velmor::Tools {

// What the files of one folder may include: their own layer, the layers listed, and, unless the
// layer is pure, any system or library header. A pure layer (the deterministic battle and what
// it stands on) includes no file-system, thread, network, window or media header.
struct LayerRule {
    // Ends with '/'. A file (or an include) belongs to the longest folder of the table it lies in.
    std::string Folder;
    std::vector<std::string> Uses;
    bool Pure = false;
};

class LayerRules {
public:
    // The layers of this project, bottom to top, including the tests, tools, benchmarks and fuzz
    // targets over them.
    static const std::vector<LayerRule>& Project();
    // Whether a system or library header is one a pure layer must not include.
    static bool ImpureHeader(const std::string& header);
};

}  // namespace Velmor::Tools
