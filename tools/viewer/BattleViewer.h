#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Vector3.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/GraphicsHandles.h"
#include "records/BattleData.h"
#include "tools/battle/BotBattle.h"

namespace Velmor {
class Player;
namespace Physics {
class Collidable;
}
}  // namespace Velmor

namespace Velmor::Engine {
class DrawList;
class Font;
class FrameStatistics;
class TextRenderer;
}  // namespace Velmor::Engine

namespace Velmor::Tools {

struct ViewerBattle {
    std::shared_ptr<const BattleData> Battle;
    FighterSpec Player1;
    FighterSpec Player2;
    std::uint64_t Seed = 1;
    // Player 1 plays from the keyboard and mouse instead of its spec.
    bool KeyboardPlayer1 = false;
};

// Plays a battle through the world and draws what the simulation holds: the arena's floor and walls,
// each fighter's body, hurt and hit volumes coloured by what the fighter is doing, the projectiles, the
// healths and the time left, seen from the side as fighting games frame a fight.
class BattleViewer : public Engine::Component {
public:
    BattleViewer(ViewerBattle battle, const Engine::FrameStatistics* statistics = nullptr);
    ~BattleViewer() override;

    // One tick a frame whatever the frame time (screenshots, frame-time measurements); otherwise the
    // battle follows real time.
    bool FixedStep = false;
    bool Paused = false;

    // Ticks played so far.
    std::int32_t TicksPlayed() const;
    bool Ended() const;
    const BotBattle& Battle() const { return *battle; }
    // The same fighters again, with the next seed.
    void Restart();

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnImmediateGui() override;
    void OnTeardown() override;

private:
    void HandleKeys();
    GameInput KeyboardInput() const;
    void PlaceCamera(Engine::DrawList& draw, double delta);
    void DrawArena(Engine::DrawList& draw);
    void DrawFighter(Engine::DrawList& draw, const Player& player, Engine::Color tint);
    void DrawVolume(Engine::DrawList& draw, const Physics::Collidable& volume, Engine::Color fill,
                    bool solid);
    void DrawHud(Engine::DrawList& draw);
    void DrawHealthBar(Engine::DrawList& draw, const Player& player, float x, float width, Engine::Color tint,
                       bool fromRight);

    ViewerBattle setup;
    const Engine::FrameStatistics* statistics;
    std::unique_ptr<BotBattle> battle;
    // Player 1's input from the keyboard, read once a frame.
    GameInput keyboard;
    double tickClock = 0.0;
    bool stepOnce = false;
    bool showHurtVolumes = true;
    bool showHitVolumes = true;

    Engine::MeshHandle cube;
    Engine::MeshHandle sphere;
    Engine::MeshHandle disc;
    std::unique_ptr<Engine::Font> smallFont;
    std::unique_ptr<Engine::Font> largeFont;
    std::unique_ptr<Engine::TextRenderer> text;
    Engine::Vector3 cameraPosition;
    Engine::Vector3 cameraTarget;
    bool cameraPlaced = false;
};

}  // namespace Velmor::Tools
