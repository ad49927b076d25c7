#include "tools/layers/LayerRules.h"

#include <array>
#include <string_view>

namespace Velmor::Tools {

namespace {

using Folders = std::vector<std::string>;

Folders Join(std::initializer_list<Folders> lists) {
    Folders joined;
    for (const Folders& list : lists) {
        joined.insert(joined.end(), list.begin(), list.end());
    }
    return joined;
}

// The product's layers, each with the layers below it that it may use.
const Folders Core{"core/"};
const Folders Records = Join({Core, {"records/"}});
const Folders Simulation = Join({Records, {"simulation/"}});
const Folders Bots = Join({Simulation, {"bots/"}});
const Folders Engine{"engine/"};
const Folders Runtime = Join({Core, Engine, {"runtime/"}});
const Folders Platform = Join({Engine, {"platform/"}});
const Folders Match = Join({Bots, Runtime, Platform, {"match/"}});
const Folders Backend = Join({Records, Runtime, Platform, {"backend/"}});
const Folders LocalBackend = Join({Backend, {"localbackend/"}});
// The subsystems on top read the content files as the app loads them, and use each other in
// subsystem order.
const Folders Services = Join({Match, LocalBackend, {"simulation/contentfiles/"}});
const Folders Presentation = Join({Services, {"presentation/"}});
const Folders App = Join({Presentation, {"app/"}});
const Folders Lobby = Join({App, {"lobby/"}});
const Folders Social = Join({Lobby, {"social/"}});
// Developer code over the whole product: the rollback check is theirs.
const Folders Everything = Join({Social, {"simulation/synctest/"}});

// The test folders of a layer: the engine's media and window parts are tested on their own.
Folders TestFoldersOf(const std::string& layer) {
    if (layer == "engine/") {
        return {"tests/engine/", "tests/media/", "tests/window/"};
    }
    // The content files and the rollback check are tested with the battle.
    if (layer.starts_with("simulation/")) {
        return {"tests/simulation/"};
    }
    return {"tests/" + layer};
}

// A layer's tests use what the layer may, the layer itself, the test helpers of those layers and
// the shared test support; the battle's tests also play whole battles through the rollback check
// and read content files.
LayerRule TestsOf(const std::string& folder, const Folders& uses, bool battle = false) {
    Folders all = Join({uses, {"tests/support/"}});
    if (battle) {
        all = Join({all, {"simulation/contentfiles/", "simulation/synctest/"}});
    }
    for (const std::string& layer : uses) {
        all = Join({all, TestFoldersOf(layer)});
    }
    return {"tests/" + folder + "/", all, false};
}

}  // namespace

const std::vector<LayerRule>& LayerRules::Project() {
    static const std::vector<LayerRule> rules{
        {"core/", {}, true},
        {"records/", Core, true},
        {"simulation/", Records, true},
        {"simulation/contentfiles/", Simulation, false},
        {"simulation/synctest/", Simulation, true},
        {"bots/", Simulation, true},
        {"engine/", {}, false},
        {"runtime/", Runtime, false},
        {"platform/", Platform, false},
        {"match/", Match, false},
        {"backend/", Backend, false},
        {"localbackend/", LocalBackend, false},
        {"presentation/", Services, false},
        {"app/", Presentation, false},
        {"lobby/", App, false},
        {"social/", Lobby, false},
        // Developer programs; the battle viewer plays the battle tool's bot battles.
        {"tools/", Join({Everything, {"tools/battle/"}}), false},
        // The battle tool plays online against the loopback game server, the stand-in for the
        // game server the tests use, in its own process.
        {"tools/battle/", Join({Everything, {"tests/support/"}}), false},
        // The back-end console fights its battles as the battle tool plays them.
        {"tools/console/", Join({Everything, {"tools/battle/"}}), false},
        // The balance tool plays the battle tool's bot battles between mechs from the catalog.
        {"tools/balance/", Join({Everything, {"tools/battle/"}}), false},
        // The match driver's frames are measured as the battle tool plays its matches.
        {"bench/", Join({Everything, {"tests/support/", "tools/battle/"}}), false},
        {"fuzz/", Join({Everything, {"tests/support/"}}), false},
        {"tests/support/", Everything, false},
        TestsOf("core", Core),
        TestsOf("records", Records),
        TestsOf("simulation", Simulation, true),
        TestsOf("bots", Bots, true),
        TestsOf("engine", Engine),
        TestsOf("media", Engine),
        TestsOf("window", Engine),
        TestsOf("runtime", Runtime),
        TestsOf("platform", Platform),
        TestsOf("match", Match, true),
        TestsOf("backend", Backend),
        TestsOf("localbackend", LocalBackend),
        TestsOf("presentation", Presentation, true),
        TestsOf("app", App, true),
        TestsOf("lobby", Lobby, true),
        TestsOf("social", Social, true),
        TestsOf("tools", Join({Everything, {"tools/", "tools/battle/", "tools/console/", "tools/balance/"}})),
    };
    return rules;
}

bool LayerRules::ImpureHeader(const std::string& header) {
    // The file system, threads, the operating system and the network, then the window, media,
    // log, web, database and wire-format libraries.
    static constexpr std::array<std::string_view, 13> exact{
        "filesystem", "fstream", "thread",  "future",  "stop_token", "unistd.h", "fcntl.h",
        "dirent.h",   "poll.h",  "netdb.h", "dlfcn.h", "pthread.h",  "httplib.h"};
    static constexpr std::array<std::string_view, 20> prefixes{"sys/",
                                                               "netinet/",
                                                               "arpa/",
                                                               "net/",
                                                               "SDL",
                                                               "GL/",
                                                               "epoxy/",
                                                               "curl/",
                                                               "spdlog/",
                                                               "AL/",
                                                               "assimp/",
                                                               "imgui",
                                                               "ft2build",
                                                               "freetype/",
                                                               "harfbuzz/",
                                                               "fribidi/",
                                                               "sndfile",
                                                               "SQLiteCpp/",
                                                               "google/protobuf/",
                                                               "boost/beast/"};
    for (std::string_view name : exact) {
        if (header == name) {
            return true;
        }
    }
    for (std::string_view prefix : prefixes) {
        if (header.starts_with(prefix)) {
            return true;
        }
    }
    return header == "hb.h" || header.starts_with("hb-") || header.starts_with("sqlite3") ||
           header.starts_with("boost/asio");
}

}  // namespace Velmor::Tools
