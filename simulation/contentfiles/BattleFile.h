#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Velmor {

class BattleData;

// The developer battle kept beside the content, "Battle.json": a back-end battle reply whose
// "result" is the battle. The battle tool and the tests play it; the app gets its battles from
// the back end.
class BattleFile {
public:
    static constexpr std::string_view FileName = "Battle.json";

    // The battle of the reply under `root` (which ends with a '/'), its fighters numbered 1 and
    // 2 as a local battle numbers them. A ContentError names the file and what is wrong with it.
    static std::unique_ptr<BattleData> Read(const std::string& root);
    // The same from a reply's text.
    static std::unique_ptr<BattleData> Parse(std::string_view text, const std::string& fileName);
};

}  // namespace Velmor
