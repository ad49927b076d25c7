/*
 * Runs one bot battle tick by tick and draws the simulation's own collision volumes, with health
 * bars, a clock and a debug panel on top. OnCreated makes the meshes and fonts and calls Restart,
 * which builds the battle that the other methods dereference, so nothing may ask for ticks or the
 * result before that. In each frame OnFrame handles keys, samples the keyboard and plays the ticks
 * that are due; OnLateFrame then places the camera and draws the state they left. The HandleKeys
 * shortcuts and the panel's controls change the same Paused, stepOnce and setup.Seed, which
 * OnFrame and Restart read.
 */
#include "tools/viewer/BattleViewer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bots/FighterFacts.h"
#include "core/EnumNames.h"
#include "engine/Host.h"
#include "engine/Logger.h"
#include "engine/Time.h"
#include "engine/graphics/DrawList.h"
#include "engine/graphics/IGraphicsDevice.h"
#include "engine/graphics/Primitives.h"
#include "engine/input/Input.h"
#include "engine/media/Font.h"
#include "engine/media/TextRenderer.h"
#include "engine/window/FrameStatistics.h"
#include "simulation/fighter/FighterBody.h"
#include "simulation/fighter/Player.h"
#include "simulation/physics/BoxEntity.h"
#include "simulation/physics/SphereEntity.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/world/Arena.h"
#include "simulation/world/Game.h"

namespace Velmor::Tools {

namespace {

using Engine::Color;
using Engine::Key;
using Engine::Material;
using Engine::Matrix4;

// The simulation keeps its positions in Bullet types while the draw list takes engine ones; these
// two overloads copy component by component, with no change of axes or scale.
Engine::Vector3 ToEngine(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

Engine::Quaternion ToEngine(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

constexpr Color Player1Tint{0.25f, 0.55f, 1.0f, 1.0f};
constexpr Color Player2Tint{1.0f, 0.55f, 0.2f, 1.0f};
constexpr Color HitTint{1.0f, 0.1f, 0.1f, 1.0f};
constexpr Color ProjectileTint{1.0f, 0.9f, 0.2f, 1.0f};

// What the hurt volumes show: guarding, reeling, untouchable, or the fighter's own colour.
Color StateTint(const Player& player, Color own) {
    // Tested before the state, so an invincible fighter shows near white even while it blocks or
    // attacks.
    if (player.IsInvincible()) {
        return Color{0.95f, 0.95f, 0.95f, 1.0f};
    }
    switch (Ai::FighterFacts::StateName(player)) {
        case PlayerStateName::Block:
        case PlayerStateName::BlockStart:
        case PlayerStateName::BlockStun:
            return Color{0.2f, 0.95f, 0.9f, 1.0f};
        case PlayerStateName::HitStun:
        case PlayerStateName::KnockDown:
        case PlayerStateName::KnockDownDead:
        case PlayerStateName::GrabReceive:
        case PlayerStateName::Lose:
            return Color{1.0f, 0.85f, 0.1f, 1.0f};
        case PlayerStateName::Attack:
        case PlayerStateName::Grab:
        case PlayerStateName::GrabStart:
            // An attacking fighter keeps its own hue, 1.3 times brighter and capped at 1.
            // Player1Tint's 0.25, 0.55, 1.0 becomes 0.325, 0.715, 1.0.
            return Color{std::min(own.r * 1.3f, 1.0f), std::min(own.g * 1.3f, 1.0f),
                         std::min(own.b * 1.3f, 1.0f), 1.0f};
        default:
            return own;
    }
}

// The action is added only during an attack, so other states read as the bare state name.
std::string StateText(const Player& player) {
    std::string text(EnumName(Ai::FighterFacts::StateName(player)));
    if (Ai::FighterFacts::InAttack(player)) {
        text += " " + std::string(EnumName(Ai::FighterFacts::StateAction(player)));
    }
    return text;
}

// Falls back both when the user data has no name and when the name is empty.
std::string NameOf(const Player& player, const char* fallback) {
    const auto name = player.GetUserData().Name();
    return name && !name->empty() ? *name : fallback;
}

}  // namespace

// The statistics are borrowed and may be null; otherwise they must outlive the viewer, since the
// panel reads them each time it is drawn. The battle stays null here until OnCreated calls
// Restart.
BattleViewer::BattleViewer(ViewerBattle battleSetup, const Engine::FrameStatistics* statistics)
    : setup(std::move(battleSetup)), statistics(statistics) {}

// Defined here because the header only forward-declares Font and TextRenderer, and their
// unique_ptr members need the complete types to be destroyed.
BattleViewer::~BattleViewer() = default;

std::int32_t BattleViewer::TicksPlayed() const {
    // Subtracting the first tick's number turns a tick number into a count, whatever number the
    // battle starts from.
    return battle->NextTick() - Simulation::HeadlessBattle::FirstTick;
}

bool BattleViewer::Ended() const {
    return battle->World().Ended();
}

// Builds a fresh battle from setup and drops the old one, so references into the old world are
// invalid afterwards. Paused is left alone: a restart while paused shows the new battle waiting at
// its start.
void BattleViewer::Restart() {
    // A copy, so that switching the kind to Idle does not alter the spec kept in setup.
    FighterSpec player1 = setup.Player1;
    if (setup.KeyboardPlayer1) {
        // Its input comes from the keyboard listener below, the driver only keeps it present.
        player1.Kind = FighterSpec::Kind::Idle;
    }
    battle = std::make_unique<BotBattle>(*setup.Battle, player1, setup.Player2, setup.Seed);
    if (setup.KeyboardPlayer1) {
        // The handler belongs to this battle's world, so every restart has to add it again, before
        // the first tick is played. It captures the viewer itself, which owns the battle.
        battle->World().BeforeTick.Add(
            [this](InputHolder& p1, InputHolder&, Game&, const Gameplay::GameTime& time) {
                // Overwrites whatever the driver supplied for Player 1. The sampled input carries
                // no tick of its own, so it is stamped with the tick about to be played.
                p1.Input = keyboard;
                p1.Input.Tick = time.CurrentTick;
                // A frame that plays several ticks presses a key in the first of them only.
                keyboard.ClearOneTimeActions();
            });
    }
    // Drops the fraction of a tick still owed to the old battle, and makes PlaceCamera jump to the
    // new fighters instead of gliding over from the old view.
    tickClock = 0.0;
    cameraPlaced = false;
}

void BattleViewer::OnCreated() {
    Engine::IGraphicsDevice& device = GetHost().Graphics();
    cube = device.CreateMesh(Engine::Primitives::Cube());
    sphere = device.CreateMesh(Engine::Primitives::Sphere(10, 20));
    disc = device.CreateMesh(Engine::Primitives::Disc(64));
    const auto fontFile = GetHost().AssetsFolder() / "Fonts" / "DejaVuSans.ttf";
    std::string error;
    smallFont = Engine::Font::Load(fontFile, 18, error);
    largeFont = Engine::Font::Load(fontFile, 40, error);
    // A missing font is logged and not fatal: the drawing methods check the font pointers and
    // leave out the text, while the volumes and bars still show.
    if (smallFont == nullptr || largeFont == nullptr) {
        Engine::Logger::Error("No text in the viewer: " + error);
    }
    text = std::make_unique<Engine::TextRenderer>(device);
    Restart();
}

// The meshes are handles that must be given back to the device by hand. The text renderer was made
// with the same device, so it is released here too and not left to the destructor.
void BattleViewer::OnTeardown() {
    Engine::IGraphicsDevice& device = GetHost().Graphics();
    device.DestroyMesh(cube);
    device.DestroyMesh(sphere);
    device.DestroyMesh(disc);
    text.reset();
}

GameInput BattleViewer::KeyboardInput() const {
    const Engine::Input& input = GetHost().GetInput();
    GameInput made;
    made.Present = true;
    float x = 0.0f;
    float y = 0.0f;
    // Opposite keys cancel out, so A with D gives 0, while D with the right arrow still gives 1. A
    // diagonal stays at (1, 1), without being normalised.
    x += input.GetKey(Key::D) || input.GetKey(Key::Right) ? 1.0f : 0.0f;
    x -= input.GetKey(Key::A) || input.GetKey(Key::Left) ? 1.0f : 0.0f;
    y += input.GetKey(Key::W) || input.GetKey(Key::Up) ? 1.0f : 0.0f;
    y -= input.GetKey(Key::S) || input.GetKey(Key::Down) ? 1.0f : 0.0f;
    made.Axis2D = Vector2{x, y};
    // Attacks use GetKeyDown and so fire once per press; movement and Hold use GetKey and last as
    // long as the key is down.
    made.AttackLeft = input.GetKeyDown(Key::J) || input.GetMouseButtonDown(Engine::MouseButton::Left);
    made.AttackRight = input.GetKeyDown(Key::K) || input.GetMouseButtonDown(Engine::MouseButton::Right);
    made.AttackRanged = input.GetKeyDown(Key::L);
    made.Hold = input.GetKey(Key::LeftShift) || input.GetKey(Key::RightShift);
    if (input.GetKeyDown(Key::Space)) {
        // The first match wins: forward beats sideways, and sideways beats back. W+A+Space dashes
        // forward, S+A+Space dashes left, and Space alone dashes backward.
        made.MoveAction = y > 0.0f   ? PlayerAction::DashForward
                          : x < 0.0f ? PlayerAction::DashLeft
                          : x > 0.0f ? PlayerAction::DashRight
                                     : PlayerAction::DashBackward;
    }
    return made;
}

void BattleViewer::HandleKeys() {
    const Engine::Input& input = GetHost().GetInput();
    if (input.GetKeyDown(Key::P)) {
        Paused = !Paused;
    }
    if (input.GetKeyDown(Key::N)) {
        stepOnce = true;
    }
    if (input.GetKeyDown(Key::R)) {
        // Raised before Restart, which passes setup.Seed to the new battle.
        ++setup.Seed;
        Restart();
    }
    if (input.GetKeyDown(Key::F1)) {
        GetHost().ImmediateGuiEnabled = !GetHost().ImmediateGuiEnabled;
    }
}

void BattleViewer::OnFrame() {
    // Keys come first, so a pause, step or restart already counts for the ticks of this same
    // frame.
    HandleKeys();
    if (setup.KeyboardPlayer1) {
        keyboard = KeyboardInput();
    }
    int ticks = 0;
    // A requested step takes precedence over both pause and real time: exactly one tick is played,
    // and tickClock does not advance in that frame. Nor does it advance while paused, so resuming
    // has no backlog to catch up.
    if (stepOnce) {
        ticks = 1;
        stepOnce = false;
    } else if (!Paused) {
        if (FixedStep) {
            ticks = 1;
        } else {
            // Real time, at most a few ticks a frame so a stall does not fast-forward the fight.
            tickClock = std::min(
                tickClock + GetHost().GetTime().UnscaledDeltaTime() * Gameplay::GameTime::TicksPerSecond,
                4.0);
            // Plays the whole ticks and carries the fraction over. A clock of 0.4 that gains 2.0
            // plays two ticks and keeps 0.4; one that would reach 30 is cut to 4.0, plays four and
            // forgets the rest.
            ticks = static_cast<int>(tickClock);
            tickClock -= ticks;
        }
    }
    // The work is in the condition: StepTick plays one tick, and a false result ends the loop
    // early even if more ticks are due.
    for (int i = 0; i < ticks && battle->StepTick(); ++i) {
    }
}

// Also sets the lens, light and fog. The camera's position and target persist between frames,
// because each call moves them only part of the way.
void BattleViewer::PlaceCamera(Engine::DrawList& draw, double delta) {
    const Game& game = battle->World();
    const Engine::Vector3 a = ToEngine(game.Player1->Position);
    const Engine::Vector3 b = ToEngine(game.Player2->Position);
    const Engine::Vector3 middle = (a + b) * 0.5f;
    // Height is left out, so a fighter in the air does not tilt the viewing axis.
    Engine::Vector3 along{b.x - a.x, 0.0f, b.z - a.z};
    float separation = along.Magnitude();
    // Fighters on nearly the same spot give no usable direction, so the x axis stands in and the
    // division by a tiny length is avoided.
    along = separation > 0.01f ? along * (1.0f / separation) : Engine::Vector3{1, 0, 0};
    // From the side, Player1 on the left, far enough back to keep both in view.
    const Engine::Vector3 side = along.Cross(Engine::Vector3{0, 1, 0});
    // At a separation of 2 the camera stands 6.2 away; at 1 the result of 5.1 is raised to 6, and
    // at 8 the result of 12.8 is cut to 12.
    const float distance = std::clamp(separation * 1.1f + 4.0f, 6.0f, 12.0f);
    const Engine::Vector3 wantedPosition =
        middle + side * distance + Engine::Vector3{0, 2.4f + distance * 0.2f, 0};
    const Engine::Vector3 wantedTarget = middle + Engine::Vector3{0, 0.7f, 0};
    // The exponential makes the easing independent of the frame rate: at 1/60 s it covers about 8%
    // of the remaining way, and two such frames cover as much as one of 1/30 s. The first frame
    // after a restart uses 1 and lands at once.
    const float follow = cameraPlaced ? static_cast<float>(1.0 - std::exp(-delta * 5.0)) : 1.0f;
    cameraPosition = cameraPosition + (wantedPosition - cameraPosition) * follow;
    cameraTarget = cameraTarget + (wantedTarget - cameraTarget) * follow;
    cameraPlaced = true;
    draw.View.Position = cameraPosition;
    draw.View.Target = cameraTarget;
    draw.View.FieldOfView = 45.0f;
    draw.View.Background = Color::FromHex(0x1b2230);
    draw.Lighting.LightDirection = {-0.35f, -1.0f, 0.45f};
    draw.Lighting.Ambient = {0.38f, 0.38f, 0.45f, 1.0f};
    draw.Lighting.LightIntensity = 0.8f;
    draw.Lighting.Fog = true;
    // The same colour as the background, so distant geometry fades into it without an edge.
    draw.Lighting.FogColor = Color::FromHex(0x1b2230);
    draw.Lighting.FogStart = 14.0f;
    draw.Lighting.FogEnd = 40.0f;
}

// Every sphere or box gets its outline, and solid adds a fill at 45% alpha. A collidable of
// another shape draws nothing.
void BattleViewer::DrawVolume(Engine::DrawList& draw, const Physics::Collidable& volume, Color fill,
                              bool solid) {
    const Engine::Vector3 position = ToEngine(volume.Position());
    const Engine::Quaternion rotation = ToEngine(volume.Orientation());
    if (const auto* ball = dynamic_cast<const Physics::SphereEntity*>(&volume)) {
        // Keeps a zero radius from collapsing the mesh transform.
        const float r = std::max(ball->Radius(), 0.01f);
        if (solid) {
            draw.DrawMesh(sphere, Material{fill.WithAlpha(0.45f), {}, true, false},
                          Matrix4::TRS(position, rotation, {r, r, r}));
        }
        draw.DrawWireSphere(position, r, fill, 16);
    } else if (const auto* box = dynamic_cast<const Physics::BoxEntity*>(&volume)) {
        const Engine::Vector3 extents = ToEngine(box->Extents());
        // Scale stays 1 here because DrawWireBox is given the extents separately; the filled cube
        // has them in its transform instead.
        const Matrix4 placement = Matrix4::TRS(position, rotation, {1, 1, 1});
        if (solid) {
            draw.DrawMesh(cube, Material{fill.WithAlpha(0.45f), {}, true, false},
                          Matrix4::TRS(position, rotation, extents));
        }
        draw.DrawWireBox(placement, extents, fill);
    }
}

void BattleViewer::DrawArena(Engine::DrawList& draw) {
    // The floor and walls are big on screen: the software renderer the tests run on pays for every pixel
    // they cover, so the floor is the fighting disc alone and the walls are outlines over a low base.
    Arena& arena = battle->World().Arena();
    const Physics::BoxEntity& floor = arena.Floor();
    // Extents are full sizes, so half the height above the floor's centre is its upper face.
    const Engine::Vector3 top =
        ToEngine(floor.Position()) + Engine::Vector3{0, floor.Extents().y() * 0.5f + 0.005f, 0};
    const float radius = Game::ArenaRadius;
    draw.DrawMesh(disc, Material{Color::FromHex(0x56657a), {}, false, false},
                  Matrix4::TRS(top, {}, {radius, 1, radius}));
    // Raised slightly above the disc, since two surfaces at the same height would flicker against
    // each other.
    draw.DrawWireCircle(top + Engine::Vector3{0, 0.005f, 0}, radius, Color::FromHex(0xc8d2e0));
    for (const auto& wall : arena.Walls()) {
        const Engine::Vector3 size = ToEngine(wall->Extents());
        const Engine::Quaternion turn = ToEngine(wall->Orientation());
        const Engine::Vector3 center = ToEngine(wall->Position());
        // The walls overlap far outside the arena; what matters is the face the fighters meet, the
        // polygon side on the wall's inner face (its depth runs along its own z).
        const Engine::Vector3 flat{center.x, 0, center.z};
        const float distance = flat.Magnitude();
        // A wall centred on the origin has no outward direction, and normalising it would divide
        // by zero.
        if (distance <= 0.0f) {
            continue;
        }
        const Engine::Vector3 inward = flat * (-1.0f / distance);
        const float innerDistance = distance - size.z * 0.5f;
        // The side of a regular polygon is twice its inner distance times tan(pi / sides): eight
        // walls at a distance of 10 would each be 8.28 wide. This relies on the walls standing
        // evenly around the origin.
        const float width =
            2.0f * innerDistance * std::tan(3.14159265f / static_cast<float>(Game::WallCount));
        // The inward vector points at the centre, so subtracting it moves out to the wall's inner
        // face, at floor height.
        const Engine::Vector3 face = Engine::Vector3{0, top.y, 0} - inward * innerDistance;
        const float band = std::min(size.y, 0.4f);
        draw.DrawMesh(cube, Material{Color::FromHex(0x9fb3cf), {}, false, false},
                      Matrix4::TRS(face + Engine::Vector3{0, band * 0.5f, 0}, turn, {width, band, 0.05f}));
        // Outlines only the lower half of the wall. For a height of 4 the centre lies at 1 and the
        // box is 2 high, so it reaches from the floor to 2.
        draw.DrawWireBox(Matrix4::TRS(face + Engine::Vector3{0, size.y * 0.25f, 0}, turn, {1, 1, 1}),
                         {width, size.y * 0.5f, 0.0f}, Color::FromHex(0x56657a));
    }
}

void BattleViewer::DrawFighter(Engine::DrawList& draw, const Player& player, Color tint) {
    const FighterBody* body = player.Body();
    if (body == nullptr) {
        return;
    }
    const Color state = StateTint(player, tint);
    // The body is outlined in the player's own tint, not the state's, so the two fighters can be
    // told apart whatever they are doing.
    if (const Physics::Collidable* core = body->PlayerCollider.Collider()) {
        DrawVolume(draw, *core, tint, false);
        const Engine::Vector3 ground = ToEngine(player.FloorPosition()) + Engine::Vector3{0, 0.02f, 0};
        draw.DrawWireCircle(ground, player.BodyRadius(), tint, 32);
        // The line starts at the centre, so the extra 0.4 is what sticks out of the circle to show
        // the facing.
        draw.DrawLine(ground, ground + ToEngine(player.Forward()) * (player.BodyRadius() + 0.4f), tint);
    }
    if (showHurtVolumes) {
        for (const TransformTree* hurt : body->HurtboxColliders()) {
            if (const Physics::Collidable* volume = hurt->Collider()) {
                DrawVolume(draw, *volume, state, true);
            }
        }
    }
    if (showHitVolumes) {
        const auto volumes = body->HitVolumes();
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            const Physics::Collidable* volume = volumes[i]->Collider();
            if (volume == nullptr) {
                continue;
            }
            // The index doubles as the Hitbox value, so HitVolumes must keep the order of that
            // enum. A volume counts as active only if it is in a physics space and the player
            // reports that hitbox active; otherwise it is a grey outline without fill.
            const bool active = volume->Space() != nullptr && player.IsHitboxActive(static_cast<Hitbox>(i));
            DrawVolume(draw, *volume, active ? HitTint : Color{0.55f, 0.55f, 0.6f, 1.0f}, active);
        }
    }
}

void BattleViewer::DrawHealthBar(Engine::DrawList& draw, const Player& player, float x, float width,
                                 Color tint, bool fromRight) {
    const float y = 28.0f;
    const float height = 22.0f;
    // A total of zero gives an empty bar instead of a division by zero, and health outside the
    // range cannot push the fill beyond its frame.
    const float share =
        player.TotalHealth > 0.0f ? std::clamp(player.Health / player.TotalHealth, 0.0f, 1.0f) : 0.0f;
    draw.DrawRect({x - 2, y - 2, width + 4, height + 4}, Color::FromHex(0x0b0e13));
    draw.DrawRect({x, y, width, height}, Color::FromHex(0x3a2226));
    const float filled = width * share;
    // Each fill is anchored at the outer screen edge and drains away from the middle. With a width
    // of 400 and 75 of 100 health, 300 is filled; Player 2's part then starts at x + 100.
    draw.DrawRect({fromRight ? x + width - filled : x, y, filled, height}, tint);
    if (smallFont == nullptr) {
        return;
    }
    char numbers[64];
    // Rounded to whole numbers, so 0.4 health reads as 0 while the fighter still has some left.
    std::snprintf(numbers, sizeof(numbers), "%.0f / %.0f", static_cast<double>(player.Health),
                  static_cast<double>(player.TotalHealth));
    const char* fallback = fromRight ? "Player 2" : "Player 1";
    const Engine::TextAlign align = fromRight ? Engine::TextAlign::Right : Engine::TextAlign::Left;
    const float edge = fromRight ? x + width : x;
    text->Draw(draw, *smallFont, NameOf(player, fallback), {edge, y + height + 6}, Color::White(), align);
    text->Draw(draw, *smallFont, numbers, {fromRight ? x + 8 : x + width - 8, y + 1}, Color::White(),
               fromRight ? Engine::TextAlign::Left : Engine::TextAlign::Right);
    text->Draw(draw, *smallFont, StateText(player), {edge, y + height + 30}, StateTint(player, tint), align);
}

void BattleViewer::DrawHud(Engine::DrawList& draw) {
    const Engine::Input& input = GetHost().GetInput();
    const float width = static_cast<float>(input.ScreenWidth());
    const float height = static_cast<float>(input.ScreenHeight());
    const Game& game = battle->World();
    // Measured from the screen edge to the bar's inner end, with the 40 margin included. At a
    // width of 1280 it is 530: the bars cover 40 to 530 and 750 to 1240, leaving room for the
    // clock. The minimum of 120 leaves a bar of 80 on narrow windows.
    const float barWidth = std::max(120.0f, width * 0.5f - 110.0f);
    DrawHealthBar(draw, *game.Player1, 40.0f, barWidth - 40.0f, Player1Tint, false);
    DrawHealthBar(draw, *game.Player2, width - barWidth, barWidth - 40.0f, Player2Tint, true);
    if (largeFont == nullptr || smallFont == nullptr) {
        return;
    }
    const std::int32_t ticksLeft = std::max(game.TicksLeft(), 0);
    // Rounds up, so the clock reads 0 only when no tick is left. At 60 ticks a second, 61 ticks
    // show 2 and a single tick shows 1.
    const int seconds =
        (ticksLeft + Gameplay::GameTime::TicksPerSecond - 1) / Gameplay::GameTime::TicksPerSecond;
    text->Draw(draw, *largeFont, std::to_string(seconds), {width * 0.5f, 14.0f}, Color::White(),
               Engine::TextAlign::Center);
    char line[96];
    std::snprintf(line, sizeof(line), "tick %d%s", TicksPlayed(), Paused ? "   paused" : "");
    text->Draw(draw, *smallFont, line, {16.0f, height - 30.0f}, Color::FromHex(0xc8d2e0));
    if (game.Ended()) {
        const bool one = !game.Player1->Dead();
        const bool two = !game.Player2->Dead();
        const std::string result =
            one == two
                ? (one ? "Time" : "Draw")
                : (one ? NameOf(*game.Player1, "Player 1") : NameOf(*game.Player2, "Player 2")) + " wins";
        text->Draw(draw, *largeFont, result, {width * 0.5f, height * 0.42f}, Color::White(),
                   Engine::TextAlign::Center);
    }
    if (!FixedStep) {
        text->Draw(draw, *smallFont, "P pause   N step   R restart   F1 panel   F11 fullscreen   Esc quit",
                   {width - 16.0f, height - 30.0f}, Color::FromHex(0x8a96a8), Engine::TextAlign::Right);
    }
}

void BattleViewer::OnLateFrame() {
    Engine::DrawList& draw = GetHost().Draw();
    // With FixedStep the camera gets a constant delta too, so its path depends on the ticks played
    // and not on how long frames took.
    PlaceCamera(draw, FixedStep ? 1.0 / 60.0 : GetHost().GetTime().UnscaledDeltaTime());
    DrawArena(draw);
    const Game& game = battle->World();
    DrawFighter(draw, *game.Player1, Player1Tint);
    DrawFighter(draw, *game.Player2, Player2Tint);
    for (Physics::Collidable* entity : battle->World().Arena().AttackSpace().Entities()) {
        // The attack space can hold other entities as well; the group check picks out the
        // projectiles.
        if (entity->Group() == FighterBody::EmissionCollisionGroup()) {
            DrawVolume(draw, *entity, ProjectileTint, true);
        }
    }
    DrawHud(draw);
}

void BattleViewer::OnImmediateGui() {
    // FirstUseEver applies these only until ImGui has settings for the window, so a panel the user
    // has moved stays put. A height of 0 fits the window to its content.
    ImGui::SetNextWindowPos(ImVec2(16, 110), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(330, 0), ImGuiCond_FirstUseEver);
    ImGui::Begin("Battle");
    if (statistics != nullptr && statistics->Frames() > 1) {
        ImGui::Text("%.1f frames/s, work p99 %.2f ms", statistics->FramesPerSecond(),
                    statistics->WorkPercentile(99));
    }
    // The cast matches %llu, because std::uint64_t is not unsigned long long on every platform.
    ImGui::Text("tick %d, %d left, seed %llu", TicksPlayed(), battle->World().TicksLeft(),
                static_cast<unsigned long long>(setup.Seed));
    const Game& game = battle->World();
    for (const Player* player : {game.Player1.get(), game.Player2.get()}) {
        ImGui::Separator();
        ImGui::Text("%s: %s", player == game.Player1.get() ? "P1" : "P2", StateText(*player).c_str());
        ImGui::Text("health %.1f / %.1f, position %.2f %.2f", static_cast<double>(player->Health),
                    static_cast<double>(player->TotalHealth), static_cast<double>(player->Position.x()),
                    static_cast<double>(player->Position.z()));
    }
    ImGui::Separator();
    ImGui::Checkbox("Paused", &Paused);
    ImGui::SameLine();
    if (ImGui::Button("Step")) {
        // Only sets the flag; the tick is played by the next OnFrame.
        stepOnce = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Restart")) {
        ++setup.Seed;
        // Replaces the battle that the game reference above points into, so nothing after this may
        // use that reference.
        Restart();
    }
    ImGui::Checkbox("Hurt volumes", &showHurtVolumes);
    ImGui::SameLine();
    ImGui::Checkbox("Hit volumes", &showHitVolumes);
    // ImGui requires End for every Begin, whatever Begin returned, so no early return may be added
    // above.
    ImGui::End();
}

}  // namespace Velmor::Tools
