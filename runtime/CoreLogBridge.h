#pragma once

namespace Velmor {

// Routes the core layers' Velmor::Log lines into the engine's log, so its log-message handlers
// (crash reports, the debug console) see the battle's lines too. It lives here because this is
// the first layer that knows both: the engine knows nothing of the game's layers.
class CoreLogBridge {
public:
    static void Install();
    // Gives the core layers their default sink (stderr) back.
    static void Uninstall();
};

}  // namespace Velmor
