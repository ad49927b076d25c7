#include "simulation/synctest/HeadlessBattle.h"

#include <sstream>
#include <vector>

#include "core/EnumNames.h"
#include "core/gameplay/Frame.h"
#include "core/serialization/Serializer.h"
#include "simulation/fighter/Player.h"
#include "simulation/world/Game.h"

namespace Velmor::Simulation {

HeadlessBattle::HeadlessBattle(const BattleData& battleData, InputScript player1, InputScript player2)
    : game(std::make_unique<Game>(battleData)), player1(std::move(player1)), player2(std::move(player2)) {}

HeadlessBattle::~HeadlessBattle() = default;

BattleResult HeadlessBattle::Run(std::int32_t maxTicks) {
    Gameplay::Frame frame;
    for (std::int32_t tick = FirstTick; tick < FirstTick + maxTicks && !game->Ended(); ++tick) {
        frame.Time.CurrentTick = tick;
        frame.P1Input = player1.Next(tick);
        frame.P2Input = player2.Next(tick);
        game->Tick(frame);
    }
    return Result(*game);
}

BattleResult HeadlessBattle::Result(const Game& game) {
    BattleResult result;
    result.Ticks = game.LastTick;
    result.Health1 = game.Player1->Health;
    result.Health2 = game.Player2->Health;
    const bool down1 = game.Player1->Dead();
    const bool down2 = game.Player2->Dead();
    if (down1 && down2) {
        result.Winner = 0;
    } else if (down1 || down2) {
        result.Winner = down1 ? 2 : 1;
    } else {
        result.Winner = result.Health1 > result.Health2 ? 1 : 2;
    }
    std::vector<std::uint8_t> buffer(StateBufferSize);
    result.Hash = Hash(Write(game.State(), buffer));
    return result;
}

std::span<const std::uint8_t> HeadlessBattle::Write(const GameState& state, std::span<std::uint8_t> buffer) {
    Serialization::Serializer serializer(buffer);
    state.Serialize(serializer);
    return buffer.first(static_cast<std::size_t>(serializer.Size()));
}

std::uint64_t HeadlessBattle::Hash(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

namespace {

std::ostream& operator<<(std::ostream& out, const btVector3& v) {
    return out << "(" << v.x() << ", " << v.y() << ", " << v.z() << ")";
}

template <typename E>
std::string Name(E value) {
    const std::string_view name = EnumName(value);
    return name.empty() ? std::to_string(static_cast<std::int64_t>(value)) : std::string(name);
}

void DescribePlayer(std::ostream& out, const char* who, const PlayerSnapshot& p) {
    out.precision(9);
    out << who << ".Id " << p.Id << "\n";
    out << who << ".Position " << p.Position << "\n";
    out << who << ".Rotation (" << p.Rotation.x() << ", " << p.Rotation.y() << ", " << p.Rotation.z() << ", "
        << p.Rotation.w() << ")\n";
    out << who << ".Health " << p.Health << " LastHitDamage " << p.LastHitDamage << " AlreadyHit "
        << p.AlreadyHit << "\n";
    const StateSnapshot& s = p.State;
    out << who << ".State " << Name(s.Name) << " start " << s.StartTick << " original " << s.OriginalStartTick
        << " finished " << s.Finished << " action " << Name(s.PlayerAction) << "\n";
    out << who << ".State stun " << s.Duration << " push " << s.PushBackFactor << " by "
        << Name(s.HitTakenPlayerAction) << " direction " << s.Direction << " knock " << s.KnockBackFactor
        << " move " << s.MoveDirection << " succeeded " << s.Succeeded << " turn "
        << s.RotatePlayerTowardsLock << " rival " << s.RivalPositionOnStart << "\n";
    for (const EmissionSnapshot& e : p.Emissions) {
        out << who << ".Emission " << Name(e.EmissionType) << " action start " << e.ActionStartTick
            << " index " << e.Index << " start " << e.StartTick << " explode " << e.ExplodeTick << " death "
            << e.DeathTick << " at " << e.StartPosition << " speed " << e.Speed << " hit " << e.AlreadyHit
            << "\n";
    }
    for (const TriggerSnapshot& t : p.Triggers) {
        out << who << ".Trigger " << Name(t.Type) << " until " << t.Expiration << " " << Name(t.MoveAction)
            << "\n";
    }
    out << who << ".Hitboxes";
    for (bool flag : p.ActiveHitboxes) {
        out << " " << flag;
    }
    out << "\n"
        << who << ".Freeze " << p.FreezeFrameLeft << " Holding " << p.Holding << " Stick (" << p.InputAxis2D.x
        << ", " << p.InputAxis2D.y << ")\n";
    for (const ModifierSnapshot& m : p.Modifiers) {
        out << who << ".Modifier " << Name(m.Name) << " start " << m.StartTick << " original "
            << m.OriginalStartTick << " finished " << m.Finished << "\n";
    }
}

}  // namespace

std::string HeadlessBattle::Describe(const GameState& state) {
    std::ostringstream out;
    out << "Tick " << state.Tick << " Ended " << state.Ended << "\n";
    DescribePlayer(out, "Player1", state.Player1);
    DescribePlayer(out, "Player2", state.Player2);
    return out.str();
}

}  // namespace Velmor::Simulation
