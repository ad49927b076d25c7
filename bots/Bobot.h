#pragma once

#include <LinearMath/btVector3.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "bots/ProjectileFacts.h"
#include "bots/WeaponDistances.h"
#include "core/RandomGenerator.h"
#include "core/gameplay/GameInput.h"
#include "core/gameplay/GameTime.h"
#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerStateName.h"
#include "simulation/content/ai/StateAndAction.h"

namespace Velmor {
class Game;
class Player;
}  // namespace Velmor

namespace Velmor::Ai {

struct BattleRecording;

// The computer-controlled rival: at each decision point it finds the recorded situations most
// like the current one, replays the inputs a player made from one of them, and passes every
// tick's input through hand-written tactics chosen by its difficulty.
class Bobot {
public:
    // One scored candidate of a decision; a larger Distance means more alike.
    struct PossibleAction {
        float Distance = 0.0f;
        const StateAndAction* Action = nullptr;
        std::int32_t Index = 0;
    };

    // The nearest live projectile of a grenade thrower, computed on demand.
    struct GrenadeInfo {
        btVector3 FloorRelativeDistance{0.0f, 0.0f, 0.0f};
        btVector3 FloorPosition{0.0f, 0.0f, 0.0f};
        btVector3 StartPosition{0.0f, 0.0f, 0.0f};
        btVector3 DistanceToStart{0.0f, 0.0f, 0.0f};
        float ExplodeTick = 0.0f;
        btVector3 Position{0.0f, 0.0f, 0.0f};
        std::int32_t StartTick = 0;
    };

    // The first live projectile flying towards me, taken as a rocket.
    struct RocketInfo {
        btVector3 Position{0.0f, 0.0f, 0.0f};
        btVector3 Forward{0.0f, 0.0f, 0.0f};
        btVector3 FloorPosition{0.0f, 0.0f, 0.0f};
        bool Valid = false;
        // My signed offset to the right of its flight line.
        float ParallelDistanceToPlayer = 0.0f;
    };

    // Room to the arena edge on either side of a line through a point.
    struct EdgeRoom {
        double Right = 0.0;
        double Left = 0.0;
    };

    static constexpr std::array<PlayerStateName, 6> DecisionStates{
        PlayerStateName::Idle,   PlayerStateName::Walk,      PlayerStateName::Dash,
        PlayerStateName::Attack, PlayerStateName::GrabStart, PlayerStateName::BlockStart};
    static constexpr std::int32_t MaxCandidates = 100;
    // The driver applies the bot's input this many ticks after the tick it was made for.
    static constexpr std::int32_t InputDelay = 8;
    static constexpr std::int32_t DifficultyPeriod = 300;

    // The random draws come from `random`: the bots' shared generator in the app; a battle that
    // must replay exactly (a series, a test) gives its own, seeded as the battle is.
    explicit Bobot(const Player& player, RandomGenerator& random = RandomGenerator::Shared());
    Bobot(const Bobot&) = delete;
    Bobot& operator=(const Bobot&) = delete;

    // In [-1, 1]: how much of each 300-tick period the tactics play; above 0 strong, below weak.
    float Difficulty = 0.0f;

    // The knowledge; the list is kept by reference and must outlive the bot (the shared content).
    void SetPossibleActions(const std::vector<StateAndAction>& actions) { possibleActions = &actions; }
    const std::vector<StateAndAction>& PossibleActions() const { return *possibleActions; }

    // The input for gameTime.CurrentTick, stamped for the tick it is to be applied at. The driver
    // calls it before the world steps, so the fighters' own clocks still read the previous tick:
    // everything the bot times reads the match clock it is given here.
    GameInput Tick(const Game& game, const Gameplay::GameTime& gameTime);
    // The match clock the tactics read; Tick sets it. A tactic run on its own reads the clock
    // last set (tick -1 before any).
    void SetMatchClock(const Gameplay::GameTime& clock) { matchClock = clock; }

    // The situation as `me` sees it against `other`.
    static StateRecord stateRecordFromGame(const Game& game, const Player& me, const Player& other,
                                           const Gameplay::GameTime& gameTime);
    // The rival's hit-active projectile nearest to `me`; the first of equals wins.
    static std::optional<ProjectileFacts> GetClosestProjectile(const Game& game, const Player& me,
                                                               const Player& other);
    static float recordPairScore(const StateRecord& a, const StateRecord& b);
    static float playerPlayerDistance(const StateRecord& a, const StateRecord& b);

    // Cuts decision entries from a recorded battle (its first fighter is the one learnt from).
    static std::vector<StateAndAction> ReadReplay(const BattleRecording& replay);
    void AddReplay(const BattleRecording& replay);

    // Geometry of the tactics.
    static float rightDistanceToPointAxis(const btVector3& origin, const btVector3& forward,
                                          const btVector3& point);
    static float forwardDistancetoPointAxis(const btVector3& origin, const btVector3& forward,
                                            const btVector3& point);
    static EdgeRoom distancesToEdge(const btVector3& position, const btVector3& forward);
    // Writes a side dash away from a thing passing at lateral offset s, towards more room when close.
    static void avoidProjectileAccordingToParallelDistance(GameInput& input, float s,
                                                           const btVector3& position,
                                                           const btVector3& forward);
    static bool inputIsHold(const GameInput& input);
    // Keeps Tick and Present, drops everything else.
    static void ClearInput(GameInput& input);

    // The tactics; each rewrites the input in place and answers whether it acted.
    bool avoidFlinches(const Game& game, GameInput& input);
    bool preventGoodStuff(GameInput& input, const StateRecord& record) const;
    bool VeryGoodBot(const Game& game, GameInput& input, const StateRecord& record);
    bool StupidBot(const Game& game, GameInput& input, const StateRecord& record);
    bool punish(GameInput& input, const StateRecord& record) const;
    bool getCloser(const Game& game, GameInput& input, const StateRecord& record);
    bool walkBackIfTooClose(GameInput& input, const StateRecord& record) const;
    bool preventStupidStuff(GameInput& input, const StateRecord& record) const;
    bool preventDangerousStuff(GameInput& input) const;
    bool avoidGrenade(const Game& game, GameInput& input) const;
    bool avoidRocket(const Game& game, GameInput& input) const;
    bool throwGrenades(const Game& game, GameInput& input, const StateRecord& record);
    bool throwPunch(GameInput& input, const StateRecord& record);
    bool tryPerfectShield(const Game& game, GameInput& input, const StateRecord& record);
    bool blockPunish(GameInput& input, const StateRecord& record) const;
    bool combo(GameInput& input);

    GrenadeInfo grenadeInfo() const;
    RocketInfo rocketInfo() const;
    // The same from a list of the rival's live projectiles.
    static GrenadeInfo grenadeInfo(const Player& me, const std::vector<ProjectileFacts>& rivals);
    static RocketInfo rocketInfo(const Player& me, const std::vector<ProjectileFacts>& rivals);
    static std::optional<ProjectileFacts> ClosestProjectile(const Player& me,
                                                            const std::vector<ProjectileFacts>& rivals);

    // The decision state, for the developer tools and the tests.
    std::int32_t CurrentActionIndex() const { return currentActionIndex; }
    std::int32_t CurrentActionStartTick() const { return currentActionStartTick; }
    bool CurrentActionFinished() const { return currentActionFinished; }
    bool MadeNewDecision() const { return makeNewDecision; }
    std::int32_t SelectedIndex() const { return selectedIndex; }
    const WeaponDistances& Distances() const { return distances; }

    // Tactic constants.
    const float dashForwardDistasnce = 1.5f;
    const float throwGrenadeSafeDistance = 1.5f;
    const float avoidRocketDistance = 0.75f;
    const std::int32_t grenadeFloorSafeTime = 15;
    const float rocketBlockDistance = 4.0f;

private:
    // What one tick's tactics know of the rival's projectiles. The world stands still while they
    // run, so VeryGoodBot works each fact out once and every tactic reads it; a tactic called on
    // its own works it out afresh.
    struct TickProjectiles {
        std::vector<ProjectileFacts> Live;
        std::optional<std::optional<ProjectileFacts>> Closest;
        std::optional<GrenadeInfo> Grenade;
        std::optional<RocketInfo> Rocket;
    };
    std::optional<ProjectileFacts> Closest(const Game& game) const;
    GrenadeInfo Grenade() const;
    RocketInfo Rocket() const;

    void Decide(const Game& game, const Player& other, const Gameplay::GameTime& gameTime);
    GameInput Playback(const Gameplay::GameTime& gameTime);
    void ApplyTactics(const Game& game, GameInput& input);
    std::int32_t Now() const { return matchClock.CurrentTick; }
    std::int32_t Random(std::int32_t n) const { return random->Range(0, n); }

    const Player* playing;
    RandomGenerator* random;
    // Set while VeryGoodBot runs.
    mutable std::optional<TickProjectiles> tickProjectiles;
    Gameplay::GameTime matchClock;
    WeaponDistances distances;
    static const std::vector<StateAndAction> noActions;
    const std::vector<StateAndAction>* possibleActions = &noActions;
    // Filled by AddReplay: the shared list copied once, then extended.
    std::vector<StateAndAction> ownActions;
    std::vector<PossibleAction> candidates;

    Ai::Action currentAction;
    std::int32_t currentActionStartTick = -1;
    std::int32_t currentActionIndex = -1;
    bool currentActionFinished = true;
    bool makeNewDecision = false;
    std::int32_t selectedIndex = -1;
    PlayerStateName lastPlayerStateName = PlayerStateName::Idle;
    PlayerAction lastPlayerAction = PlayerAction::None;

    // Tactic state, kept for the whole battle.
    GameInput lastHoldInput;
    std::int32_t lastHoldTick = 0;
    std::int32_t getCloserTickStart = 0;
    std::int32_t lastGetCloserTick = 0;
    std::int32_t waitForNextGetCloser = 0;
    std::int32_t lastHitTick = -1;
    PlayerAction lastHitAction = PlayerAction::None;
};

}  // namespace Velmor::Ai
