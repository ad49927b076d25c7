/*
 * Turns a replay into the bytes of one protobuf message and back. Writing walks the replay from
 * the top through the Put overloads: the battle with its players and parts, then each frame with
 * its world states and inputs. Reading parses the whole message, checks the number of frames and
 * world states, and rebuilds the replay through the matching Take overloads. A field has to be
 * handled in both a Put and its Take, or a round trip loses it. Game content is not in the file;
 * the caller of Read supplies it and it is attached to the battle. Refused input ends in a
 * ReplayFileError, with nothing half built returned.
 */
#include "match/replay/ReplayFile.h"

#include <bit>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/Utf16.h"
#include "match/replay/Replay.pb.h"
#include "records/ArmData.h"
#include "records/BattleData.h"
#include "records/CannonData.h"
#include "records/DefensiveItemData.h"
#include "records/MechData.h"
#include "records/RecordError.h"
#include "records/UserData.h"

namespace Velmor::Gameplay {

namespace pb = velmor::replayfile;

namespace {

// ---- writing: a value at zero is left out, as readers take a missing field for zero.

bool IsZero(float value) {
    // -0.0 is kept: it reads back with its sign, which a restored world may tell apart.
    return std::bit_cast<std::uint32_t>(value) == 0;
}
// Serves integers and bools; a float goes to the overload above, because a non-template function
// wins at an equal match. Here -0.0 would compare equal to 0.0 and lose its sign.
template <class V>
bool IsZero(V value) {
    return value == V{};
}
// The fourth float a btVector3 carries is neither tested nor written; the three-argument
// constructor used in reading sets it to 0.
bool IsZero(const btVector3& v) {
    return IsZero(v.x()) && IsZero(v.y()) && IsZero(v.z());
}
// No rotation is (0, 0, 0, 1), so it is not zero and goes out as w alone. The quaternion left out
// here is (0, 0, 0, 0), and it reads back as that, not as the identity.
bool IsZero(const btQuaternion& q) {
    return IsZero(q.x()) && IsZero(q.y()) && IsZero(q.z()) && IsZero(q.w());
}
bool IsZero(Vector2 v) {
    return IsZero(v.x) && IsZero(v.y);
}

// Enumerations go out as their numbers.
template <class M, class V, class T>
void Put(M& message, void (M::*set)(V), T value) {
    // V is deduced from the setter, so the value is converted to the message's own type before the
    // zero test, and the test sees exactly what would be written. The IsZero overloads have to be
    // declared above this template: plain numbers bring no further lookup when it is instantiated,
    // and a float overload declared later would be passed over for the generic one.
    const V number = static_cast<V>(value);
    if (!IsZero(number)) {
        (message.*set)(number);
    }
}

// Each axis is left out on its own: (0, 5, 0) is written as y alone, and x and z read back as 0.
void Put(const btVector3& v, pb::Vector3& m) {
    Put(m, &pb::Vector3::set_x, v.x());
    Put(m, &pb::Vector3::set_y, v.y());
    Put(m, &pb::Vector3::set_z, v.z());
}
void Put(const btQuaternion& q, pb::Quaternion& m) {
    Put(m, &pb::Quaternion::set_x, q.x());
    Put(m, &pb::Quaternion::set_y, q.y());
    Put(m, &pb::Quaternion::set_z, q.z());
    Put(m, &pb::Quaternion::set_w, q.w());
}
void Put(Vector2 v, pb::Vector2& m) {
    Put(m, &pb::Vector2::set_x, v.x);
    Put(m, &pb::Vector2::set_y, v.y);
}
// A nested value at zero is left out whole.
template <class V, class M, class Sub>
void PutNested(M& message, Sub* (M::*mutableField)(), const V& value) {
    // The test comes first because calling the mutable accessor already creates the nested
    // message, even if nothing is then set in it. The vector and quaternion overloads of Put must
    // stay above this template, as their argument types do not lead the compiler back into this
    // namespace when it is instantiated.
    if (!IsZero(value)) {
        Put(value, *(message.*mutableField)());
    }
}

// An input with every field at zero becomes an empty message. The callers add the list entry
// before they call this, so such an input still counts and the inputs keep their number and order.
void Put(const GameInput& input, pb::GameInput& m) {
    Put(m, &pb::GameInput::set_tick, input.Tick);
    Put(m, &pb::GameInput::set_present, input.Present);
    Put(m, &pb::GameInput::set_attack_left, input.AttackLeft);
    Put(m, &pb::GameInput::set_attack_right, input.AttackRight);
    Put(m, &pb::GameInput::set_attack_ranged, input.AttackRanged);
    Put(m, &pb::GameInput::set_hold, input.Hold);
    Put(m, &pb::GameInput::set_move_action, input.MoveAction);
    PutNested(m, &pb::GameInput::mutable_axis2d, input.Axis2D);
    Put(m, &pb::GameInput::set_win, input.Win);
    Put(m, &pb::GameInput::set_lose, input.Lose);
}

// The three vectors go through PutNested and vanish whole at zero; Take then reads them as zero
// vectors, so a state that never set a direction and one whose direction is zero look the same
// after reading.
void Put(const StateSnapshot& s, pb::StateSnapshot& m) {
    Put(m, &pb::StateSnapshot::set_name, s.Name);
    Put(m, &pb::StateSnapshot::set_start_tick, s.StartTick);
    Put(m, &pb::StateSnapshot::set_original_start_tick, s.OriginalStartTick);
    Put(m, &pb::StateSnapshot::set_finished, s.Finished);
    Put(m, &pb::StateSnapshot::set_player_action, s.PlayerAction);
    Put(m, &pb::StateSnapshot::set_duration, s.Duration);
    Put(m, &pb::StateSnapshot::set_push_back_factor, s.PushBackFactor);
    Put(m, &pb::StateSnapshot::set_hit_taken_player_action, s.HitTakenPlayerAction);
    PutNested(m, &pb::StateSnapshot::mutable_direction, s.Direction);
    Put(m, &pb::StateSnapshot::set_knock_back_factor, s.KnockBackFactor);
    PutNested(m, &pb::StateSnapshot::mutable_move_direction, s.MoveDirection);
    Put(m, &pb::StateSnapshot::set_succeeded, s.Succeeded);
    Put(m, &pb::StateSnapshot::set_rotate_player_towards_lock, s.RotatePlayerTowardsLock);
    PutNested(m, &pb::StateSnapshot::mutable_rival_position_on_start, s.RivalPositionOnStart);
}

void Put(const EmissionSnapshot& e, pb::EmissionSnapshot& m) {
    Put(m, &pb::EmissionSnapshot::set_player_index, e.PlayerIndex);
    Put(m, &pb::EmissionSnapshot::set_emission_type, e.EmissionType);
    Put(m, &pb::EmissionSnapshot::set_action_start_tick, e.ActionStartTick);
    Put(m, &pb::EmissionSnapshot::set_index, e.Index);
    PutNested(m, &pb::EmissionSnapshot::mutable_start_position, e.StartPosition);
    Put(m, &pb::EmissionSnapshot::set_start_tick, e.StartTick);
    Put(m, &pb::EmissionSnapshot::set_explode_tick, e.ExplodeTick);
    Put(m, &pb::EmissionSnapshot::set_death_tick, e.DeathTick);
    Put(m, &pb::EmissionSnapshot::set_player_action, e.PlayerAction);
    PutNested(m, &pb::EmissionSnapshot::mutable_speed, e.Speed);
    Put(m, &pb::EmissionSnapshot::set_already_hit, e.AlreadyHit);
}

void Put(const PlayerSnapshot& p, pb::PlayerSnapshot& m) {
    Put(m, &pb::PlayerSnapshot::set_id, p.Id);
    PutNested(m, &pb::PlayerSnapshot::mutable_position, p.Position);
    PutNested(m, &pb::PlayerSnapshot::mutable_rotation, p.Rotation);
    Put(m, &pb::PlayerSnapshot::set_health, p.Health);
    Put(m, &pb::PlayerSnapshot::set_last_hit_damage, p.LastHitDamage);
    Put(m, &pb::PlayerSnapshot::set_already_hit, p.AlreadyHit);
    // Entries of a list are added unconditionally, unlike single values: a projectile with all
    // fields at zero still takes its place as an empty message.
    for (const EmissionSnapshot& emission : p.Emissions) {
        Put(emission, *m.add_emissions());
    }
    for (const TriggerSnapshot& trigger : p.Triggers) {
        pb::TriggerSnapshot& t = *m.add_triggers();
        Put(t, &pb::TriggerSnapshot::set_expiration, trigger.Expiration);
        Put(t, &pb::TriggerSnapshot::set_type, trigger.Type);
        Put(t, &pb::TriggerSnapshot::set_move_action, trigger.MoveAction);
    }
    // False flags are written too, because a flag is known only by its position: {false, true,
    // false} goes out as three entries. Leaving out the zeros would make it {true} and move the
    // flag to the first hit volume.
    for (const bool active : p.ActiveHitboxes) {
        m.add_active_hitboxes(active);
    }
    Put(m, &pb::PlayerSnapshot::set_freeze_frame_left, p.FreezeFrameLeft);
    Put(m, &pb::PlayerSnapshot::set_holding, p.Holding);
    PutNested(m, &pb::PlayerSnapshot::mutable_input_axis2d, p.InputAxis2D);
    // The state message is created even if it stays empty. Reading does not ask whether it is
    // there, since a missing one and an empty one both give a state of zeros.
    Put(p.State, *m.mutable_state());
    for (const ModifierSnapshot& modifier : p.Modifiers) {
        pb::ModifierSnapshot& mod = *m.add_modifiers();
        Put(mod, &pb::ModifierSnapshot::set_name, modifier.Name);
        Put(mod, &pb::ModifierSnapshot::set_start_tick, modifier.StartTick);
        Put(mod, &pb::ModifierSnapshot::set_original_start_tick, modifier.OriginalStartTick);
        Put(mod, &pb::ModifierSnapshot::set_finished, modifier.Finished);
    }
}

void Put(const GameState& s, pb::GameState& m) {
    Put(m, &pb::GameState::set_tick, s.Tick);
    Put(m, &pb::GameState::set_ended, s.Ended);
    Put(s.Player1, *m.mutable_player1());
    Put(s.Player2, *m.mutable_player2());
}

// Text does not follow the rule for zeros: no text leaves the field unset, while an empty string
// is set and stays present. Reading tells the two apart by has_name, so std::nullopt and "" each
// come back as they were.
template <class M>
void PutText(M& message, void (M::*set)(const std::string&), const std::optional<std::string>& text) {
    if (text) {
        (message.*set)(*text);
    }
}

void Put(const AttackData& a, pb::AttackData& m) {
    Put(m, &pb::AttackData::set_id, a.Id);
    PutText(m, &pb::AttackData::set_name, a.Name);
    Put(m, &pb::AttackData::set_damage, a.Damage);
    Put(m, &pb::AttackData::set_knock_back, a.KnockBack);
    Put(m, &pb::AttackData::set_push_back, a.PushBack);
    Put(m, &pb::AttackData::set_block_stun, a.BlockStun);
    Put(m, &pb::AttackData::set_hit_stun, a.HitStun);
    Put(m, &pb::AttackData::set_direction, a.Direction);
    Put(m, &pb::AttackData::set_critical_chance, a.CriticalChance);
    Put(m, &pb::AttackData::set_critical_multiplier, a.CriticalMultiplier);
    Put(m, &pb::AttackData::set_bleed_chance, a.BleedChance);
    Put(m, &pb::AttackData::set_bleed_multiplier_per_second, a.BleedMultiplierPerSecond);
    Put(m, &pb::AttackData::set_bleed_duration, a.BleedDuration);
}

// The kind is recorded only by which of the four messages is present. The mutable call creates it,
// and it stays empty, so the unused result is intended. Any kind other than pilot, armor or leg
// goes out as a shield. HoldsKind makes the same choice in reading, and the two have to change
// together.
void PutKind(const DefensiveItemData& part, pb::DefensiveItemData& m) {
    switch (part.CameraType()) {
        case ItemKind::Pilot:
            m.mutable_pilot();
            break;
        case ItemKind::Armor:
            m.mutable_armor();
            break;
        case ItemKind::Leg:
            m.mutable_leg();
            break;
        default:
            m.mutable_shield();
            break;
    }
}

// One template writes all six equipped parts. The shared fields come first, then the branch is
// chosen at compile time, because a defensive part has no damage multiplier and an offensive one
// no defense to name. TakePart follows the same branches in reading.
template <class Part>
void Put(const Part& part, pb::ItemData& m) {
    Put(m, &pb::ItemData::set_id, part.Id);
    Put(m, &pb::ItemData::set_rarity, part.Rarity);
    PutText(m, &pb::ItemData::set_name, part.Name);
    Put(m, &pb::ItemData::set_level, part.Level);
    Put(m, &pb::ItemData::set_max_level, part.MaxLevel);
    Put(m, &pb::ItemData::set_points, part.Points);
    Put(m, &pb::ItemData::set_points_to_upgrade, part.PointsToUpgrade);
    Put(m, &pb::ItemData::set_gold_to_upgrade, part.GoldToUpgrade);
    if constexpr (std::is_base_of_v<DefensiveItemData, Part>) {
        pb::DefensiveItemData& defensive = *m.mutable_defensive();
        Put(defensive, &pb::DefensiveItemData::set_defense, part.Defense);
        PutKind(part, defensive);
    } else {
        pb::OffensiveItemData& offensive = *m.mutable_offensive();
        Put(offensive, &pb::OffensiveItemData::set_damage_multiplier, part.DamageMultiplier);
        Put(offensive, &pb::OffensiveItemData::set_critical_chance, part.CriticalChance);
        Put(offensive, &pb::OffensiveItemData::set_critical_multiplier, part.CriticalMultiplier);
        Put(offensive, &pb::OffensiveItemData::set_bleed_chance, part.BleedChance);
        Put(offensive, &pb::OffensiveItemData::set_bleed_multiplier_per_second,
            part.BleedMultiplierPerSecond);
        Put(offensive, &pb::OffensiveItemData::set_bleed_duration, part.BleedDuration);
        // A part without an attack leaves the field unset; has_attack_data then keeps reading from
        // building an attack made of zeros.
        if (part.AttackData) {
            Put(*part.AttackData, *offensive.mutable_attack_data());
        }
        if constexpr (std::is_same_v<Part, ArmData>) {
            // Created even for an arm whose weapon is zero and that has no attack sets: TakePart
            // refuses an offensive part in the arm slot that lacks this message.
            pb::ArmData& arm = *offensive.mutable_arm();
            Put(arm, &pb::ArmData::set_weapon, part.Weapon);
            for (const auto& set : part.AttackSetsData) {
                pb::AttackSetData& s = *arm.add_attack_sets_data();
                Put(s, &pb::AttackSetData::set_id, set->Id);
                PutText(s, &pb::AttackSetData::set_name, set->Name);
                for (const auto& attack : set->AttacksData) {
                    Put(*attack, *s.add_attacks_data());
                }
            }
        } else {
            // Created before the try block, so the message is there even when no chain can be had;
            // TakePart accepts a part in the cannon slot only if it is present.
            pb::CannonData& cannon = *offensive.mutable_cannon();
            try {
                // The chain is asked for once, before the first entry is added, so a RecordError
                // from that call leaves the list empty rather than cut short. Actions numbered
                // zero are added as well, which keeps the chain's length and order. TakePart does
                // not read this list back.
                for (const PlayerAction action : part.RangedAttackChain()) {
                    cannon.add_ranged_attack_chain(static_cast<std::int32_t>(action));
                }
            } catch (const RecordError&) {
                // A cannon whose attack names no action has no chain to keep; the attack is kept.
            }
        }
    }
}

// Set is a pointer to one of the mutable accessors, such as mutable_equipped_leg_data. It is
// called only for a filled slot, as the call alone would mark the slot as filled and reading would
// then refuse the empty part.
template <class Part, class Set>
void PutPart(pb::UserData& m, Set set, const std::unique_ptr<Part>& part) {
    if (part) {
        Put(*part, *(m.*set)());
    }
}

void Put(const UserData& u, pb::UserData& m) {
    Put(m, &pb::UserData::set_id, u.Id);
    // The raw name is the optional text itself, and reading gives it back through SetRawName, so a
    // player without a name does not turn into one with an empty name.
    PutText(m, &pb::UserData::set_name, u.RawName());
    Put(m, &pb::UserData::set_rank, u.Rank);
    Put(m, &pb::UserData::set_score, u.Score);
    // Whether there is a mech is told by the presence of its message, not by its fields: a mech
    // with all values at zero still gets one and is read back as a mech, while a null pointer
    // stays null.
    if (u.MechData) {
        const MechData& mech = *u.MechData;
        pb::MechData& mm = *m.mutable_mech_data();
        Put(mm, &pb::MechData::set_id, mech.Id);
        PutText(mm, &pb::MechData::set_name, mech.Name);
        Put(mm, &pb::MechData::set_hit_points, mech.HitPoints);
        Put(mm, &pb::MechData::set_level, mech.Level);
        Put(mm, &pb::MechData::set_points, mech.Points);
        Put(mm, &pb::MechData::set_points_to_upgrade, mech.PointsToUpgrade);
        Put(mm, &pb::MechData::set_gold_to_upgrade, mech.GoldToUpgrade);
    }
    PutPart(m, &pb::UserData::mutable_equipped_pilot_data, u.EquippedPilotData);
    PutPart(m, &pb::UserData::mutable_equipped_armor_data, u.EquippedArmorData);
    PutPart(m, &pb::UserData::mutable_equipped_leg_data, u.EquippedLegData);
    PutPart(m, &pb::UserData::mutable_equipped_shield_data, u.EquippedShieldData);
    PutPart(m, &pb::UserData::mutable_equipped_arm_data, u.EquippedArmData);
    PutPart(m, &pb::UserData::mutable_equipped_cannon_data, u.EquippedCannonData);
    Put(m, &pb::UserData::set_remote_id, u.RemoteId);
    Put(m, &pb::UserData::set_bot_difficulty, u.BotDifficulty);
}

// GameDataHolder is left out on purpose of the format: Read receives it from its caller. A null
// player leaves its field unset and is null again after reading.
void Put(const BattleData& b, pb::BattleData& m) {
    Put(m, &pb::BattleData::set_id, b.Id);
    if (b.UserData1) {
        Put(*b.UserData1, *m.mutable_user_data1());
    }
    if (b.UserData2) {
        Put(*b.UserData2, *m.mutable_user_data2());
    }
    Put(m, &pb::BattleData::set_environment, b.Environment);
    Put(m, &pb::BattleData::set_winner_id, b.WinnerId);
    Put(m, &pb::BattleData::set_user_score1, b.UserScore1);
    Put(m, &pb::BattleData::set_user_score2, b.UserScore2);
    Put(m, &pb::BattleData::set_seed, b.Seed);
    Put(m, &pb::BattleData::set_length_in_seconds, b.LengthInSeconds);
    Put(m, &pb::BattleData::set_bot_difficulty, b.BotDifficulty);
}

void Put(const Replay& replay, pb::Replay& m) {
    if (replay.BattleData) {
        Put(*replay.BattleData, *m.mutable_battle_data());
    }
    Put(m, &pb::Replay::set_connect_sent, replay.ConnectSent);
    Put(m, &pb::Replay::set_ready_received, replay.ReadyReceived);
    Put(m, &pb::Replay::set_ready_sent, replay.ReadySent);
    Put(m, &pb::Replay::set_my_id, replay.MyId);
    // Frames go out in list order and carry no index, so their place in the message is their place
    // in the replay.
    for (const ReplaySnapshot& frame : replay.List) {
        pb::ReplaySnapshot& f = *m.add_list();
        Put(frame.GameState, *f.mutable_game_state());
        Put(f, &pb::ReplaySnapshot::set_current_tick, frame.CurrentTick);
        Put(f, &pb::ReplaySnapshot::set_running_time, frame.RunningTime);
        Put(f, &pb::ReplaySnapshot::set_tick_gap, frame.TickGap);
        Put(f, &pb::ReplaySnapshot::set_reliable, frame.Reliable);
        Put(f, &pb::ReplaySnapshot::set_input_lag, frame.InputLag);
        for (const GameInput& input : frame.LocalInputs) {
            Put(input, *f.add_local_inputs());
        }
        // Of a received state only the snapshot and its inputs are kept. The remaining leading
        // member is not written and is set to 0 in reading.
        for (const ReplaySnapshot::SnapshotWithInputs& received : frame.NetworkSnapshots) {
            pb::SnapshotWithInputs& r = *f.add_network_snapshots();
            Put(received.Snapshot, *r.mutable_snapshot());
            for (const GameInput& input : received.Inputs) {
                Put(input, *r.add_inputs());
            }
        }
    }
}

// ---- reading: every field is taken, a missing one as zero; lists are counted first.

void Count(std::int64_t size, std::size_t most, const char* what) {
    if (size > static_cast<std::int64_t>(most)) {
        throw ReplayFileError(std::string("the replay holds ") + std::to_string(size) + " " + what +
                              ", more than " + std::to_string(most));
    }
}

// Checks the text by converting it to UTF-16 and back: bytes that do not return identical are
// refused, with the field named in the error. A field that is present but empty passes and gives
// an empty string, not std::nullopt.
std::optional<std::string> Text(bool present, const std::string& bytes, const char* what) {
    if (!present) {
        return std::nullopt;
    }
    if (ToUtf8(ToUtf16(bytes)) != bytes) {
        throw ReplayFileError(std::string("the replay's ") + what + " is not UTF-8 text");
    }
    return bytes;
}

// Works for a missing field as well: the accessor of an unset nested message returns protobuf's
// shared default instance, whose numbers are 0. A vector that PutNested left out therefore arrives
// here as (0, 0, 0), without a presence test in the callers.
btVector3 Take(const pb::Vector3& m) {
    return btVector3(m.x(), m.y(), m.z());
}
// The components are taken as stored and not normalized, so a rotation returns with the same
// values it was written with.
btQuaternion Take(const pb::Quaternion& m) {
    return btQuaternion(m.x(), m.y(), m.z(), m.w());
}
Vector2 Take(const pb::Vector2& m) {
    return Vector2(m.x(), m.y());
}

GameInput Take(const pb::GameInput& m) {
    GameInput input;
    input.Tick = m.tick();
    input.Present = m.present();
    input.AttackLeft = m.attack_left();
    input.AttackRight = m.attack_right();
    input.AttackRanged = m.attack_ranged();
    input.Hold = m.hold();
    // Enumerations are stored as numbers, so renumbering PlayerAction changes what existing files
    // mean, and the same holds for the other enumerations read here. New names can be added at
    // unused numbers without touching old replays.
    input.MoveAction = static_cast<PlayerAction>(m.move_action());
    input.Axis2D = Take(m.axis2d());
    input.Win = m.win();
    input.Lose = m.lose();
    return input;
}

// Keeps the order of the message and gives an empty vector for an empty list. It serves both the
// local inputs of a frame and the rival's inputs of a received state.
std::vector<GameInput> Take(const google::protobuf::RepeatedPtrField<pb::GameInput>& list) {
    std::vector<GameInput> inputs;
    inputs.reserve(static_cast<std::size_t>(list.size()));
    for (const pb::GameInput& input : list) {
        inputs.push_back(Take(input));
    }
    return inputs;
}

StateSnapshot Take(const pb::StateSnapshot& m) {
    StateSnapshot s;
    s.Name = static_cast<PlayerStateName>(m.name());
    s.StartTick = m.start_tick();
    s.OriginalStartTick = m.original_start_tick();
    s.Finished = m.finished();
    s.PlayerAction = static_cast<PlayerAction>(m.player_action());
    s.Duration = m.duration();
    s.PushBackFactor = m.push_back_factor();
    s.HitTakenPlayerAction = static_cast<PlayerAction>(m.hit_taken_player_action());
    s.Direction = Take(m.direction());
    s.KnockBackFactor = m.knock_back_factor();
    s.MoveDirection = Take(m.move_direction());
    s.Succeeded = m.succeeded();
    s.RotatePlayerTowardsLock = m.rotate_player_towards_lock();
    s.RivalPositionOnStart = Take(m.rival_position_on_start());
    return s;
}

EmissionSnapshot Take(const pb::EmissionSnapshot& m) {
    EmissionSnapshot e;
    e.PlayerIndex = m.player_index();
    e.EmissionType = static_cast<EmissionType>(m.emission_type());
    e.ActionStartTick = m.action_start_tick();
    e.Index = m.index();
    e.StartPosition = Take(m.start_position());
    e.StartTick = m.start_tick();
    e.ExplodeTick = m.explode_tick();
    e.DeathTick = m.death_tick();
    e.PlayerAction = static_cast<PlayerAction>(m.player_action());
    e.Speed = Take(m.speed());
    e.AlreadyHit = m.already_hit();
    return e;
}

PlayerSnapshot Take(const pb::PlayerSnapshot& m) {
    // All four lists are counted before the first is copied, so a fighter over a limit throws
    // before any of its entries are built. The limit holds for each list of one fighter, not for
    // their sum.
    Count(m.emissions_size(), ReplayFile::MaxListEntries, "projectiles in one fighter's state");
    Count(m.triggers_size(), ReplayFile::MaxListEntries, "triggers in one fighter's state");
    Count(m.active_hitboxes_size(), ReplayFile::MaxListEntries, "hit volume flags in one fighter's state");
    Count(m.modifiers_size(), ReplayFile::MaxListEntries, "modifiers in one fighter's state");
    PlayerSnapshot p;
    p.Id = m.id();
    p.Position = Take(m.position());
    p.Rotation = Take(m.rotation());
    p.Health = m.health();
    p.LastHitDamage = m.last_hit_damage();
    p.AlreadyHit = m.already_hit();
    for (const pb::EmissionSnapshot& emission : m.emissions()) {
        p.Emissions.push_back(Take(emission));
    }
    for (const pb::TriggerSnapshot& t : m.triggers()) {
        p.Triggers.emplace_back(t.expiration(), static_cast<TriggerType>(t.type()),
                                static_cast<PlayerAction>(t.move_action()));
    }
    // Copied position by position, false flags included, matching the way they were written.
    p.ActiveHitboxes.assign(m.active_hitboxes().begin(), m.active_hitboxes().end());
    p.FreezeFrameLeft = m.freeze_frame_left();
    p.Holding = m.holding();
    p.InputAxis2D = Take(m.input_axis2d());
    p.State = Take(m.state());
    for (const pb::ModifierSnapshot& mod : m.modifiers()) {
        ModifierSnapshot modifier;
        modifier.Name = static_cast<PlayerModifierName>(mod.name());
        modifier.StartTick = mod.start_tick();
        modifier.OriginalStartTick = mod.original_start_tick();
        modifier.Finished = mod.finished();
        p.Modifiers.push_back(modifier);
    }
    return p;
}

// Neither fighter is tested for presence: a missing one is read from the default instance and
// becomes a fighter with zeros and empty lists.
GameState Take(const pb::GameState& m) {
    GameState s;
    s.Tick = m.tick();
    s.Ended = m.ended();
    s.Player1 = Take(m.player1());
    s.Player2 = Take(m.player2());
    return s;
}

// Returns the attack on its own so that the caller can own it, either as a cannon's or arm's
// single attack or as one entry of an attack set.
std::unique_ptr<AttackData> Take(const pb::AttackData& m) {
    auto a = std::make_unique<AttackData>(JsonConstruct{});
    a->Id = m.id();
    a->Name = Text(m.has_name(), m.name(), "attack name");
    a->Damage = m.damage();
    a->KnockBack = m.knock_back();
    a->PushBack = m.push_back();
    a->BlockStun = m.block_stun();
    a->HitStun = m.hit_stun();
    a->Direction = static_cast<AttackDirection>(m.direction());
    a->CriticalChance = m.critical_chance();
    a->CriticalMultiplier = m.critical_multiplier();
    a->BleedChance = m.bleed_chance();
    a->BleedMultiplierPerSecond = m.bleed_multiplier_per_second();
    a->BleedDuration = m.bleed_duration();
    return a;
}

// Mirrors PutKind, including its default: a kind that is not pilot, armor or leg is looked for as
// a shield. If a case were added in one of the two only, parts of that kind would be written under
// one message, looked for under another and refused.
bool HoldsKind(const pb::DefensiveItemData& m, ItemKind kind) {
    switch (kind) {
        case ItemKind::Pilot:
            return m.has_pilot();
        case ItemKind::Armor:
            return m.has_armor();
        case ItemKind::Leg:
            return m.has_leg();
        default:
            return m.has_shield();
    }
}

// The slot decides the part's kind; a part of another kind there is a file of another game.
template <class Part>
std::unique_ptr<Part> TakePart(const pb::ItemData& m, const char* slot) {
    auto part = std::make_unique<Part>(JsonConstruct{});
    // Throws, so the code after each check can rely on the message it asked about. The slot's name
    // goes into the error, for example "the replay's legs is no part of that kind".
    const auto refuse = [slot] {
        throw ReplayFileError(std::string("the replay's ") + slot + " is no part of that kind");
    };
    part->Id = m.id();
    part->Rarity = static_cast<ItemRarity>(m.rarity());
    part->Name = Text(m.has_name(), m.name(), "part name");
    part->Level = m.level();
    part->MaxLevel = m.max_level();
    part->Points = m.points();
    part->PointsToUpgrade = m.points_to_upgrade();
    part->GoldToUpgrade = m.gold_to_upgrade();
    if constexpr (std::is_base_of_v<DefensiveItemData, Part>) {
        // The kind to look for comes from the part just built as Part, not from the file: a leg
        // message in the pilot slot has no pilot message inside and is refused.
        if (!m.has_defensive() || !HoldsKind(m.defensive(), part->CameraType())) {
            refuse();
        }
        part->Defense = m.defensive().defense();
    } else {
        // Without this check a defensive part in an arm or cannon slot would be read through the
        // default instance, as a weapon whose multipliers and chances are all 0.
        if (!m.has_offensive()) {
            refuse();
        }
        const pb::OffensiveItemData& o = m.offensive();
        part->DamageMultiplier = o.damage_multiplier();
        part->CriticalChance = o.critical_chance();
        part->CriticalMultiplier = o.critical_multiplier();
        part->BleedChance = o.bleed_chance();
        part->BleedMultiplierPerSecond = o.bleed_multiplier_per_second();
        part->BleedDuration = o.bleed_duration();
        if (o.has_attack_data()) {
            part->AttackData = Take(o.attack_data());
        }
        if constexpr (std::is_same_v<Part, ArmData>) {
            if (!o.has_arm()) {
                refuse();
            }
            part->Weapon = static_cast<PlayerWeapon>(o.arm().weapon());
            // Counts are checked at both levels, the sets here and the attacks of each set inside
            // the loop, just before that set is built.
            Count(o.arm().attack_sets_data_size(), ReplayFile::MaxListEntries, "attack sets in one arm");
            for (const pb::AttackSetData& s : o.arm().attack_sets_data()) {
                Count(s.attacks_data_size(), ReplayFile::MaxListEntries, "attacks in one attack set");
                auto set = std::make_unique<AttackSetData>(JsonConstruct{});
                set->Id = s.id();
                set->Name = Text(s.has_name(), s.name(), "attack set name");
                for (const pb::AttackData& attack : s.attacks_data()) {
                    set->AttacksData.push_back(Take(attack));
                }
                part->AttackSetsData.push_back(std::move(set));
            }
        } else if (!o.has_cannon()) {
            // For a cannon only the presence of its message matters, as proof of the kind; its
            // values all come from the offensive fields read above.
            refuse();
        }
    }
    return part;
}

// An unset slot gives null, the counterpart of PutPart. A slot that is set but holds an empty item
// is different: it goes on to the other overload, which refuses it for lack of defensive or
// offensive data.
template <class Part>
std::unique_ptr<Part> TakePart(bool present, const pb::ItemData& m, const char* slot) {
    return present ? TakePart<Part>(m, slot) : nullptr;
}

std::shared_ptr<UserData> Take(const pb::UserData& m) {
    auto u = std::make_shared<UserData>(JsonConstruct{});
    u->Id = m.id();
    u->SetRawName(Text(m.has_name(), m.name(), "player name"));
    u->Rank = m.rank();
    u->Score = m.score();
    if (m.has_mech_data()) {
        const pb::MechData& mm = m.mech_data();
        u->MechData = std::make_unique<MechData>(JsonConstruct{});
        u->MechData->Id = mm.id();
        u->MechData->Name = Text(mm.has_name(), mm.name(), "mech name");
        u->MechData->HitPoints = mm.hit_points();
        u->MechData->Level = mm.level();
        u->MechData->Points = mm.points();
        u->MechData->PointsToUpgrade = mm.points_to_upgrade();
        u->MechData->GoldToUpgrade = mm.gold_to_upgrade();
    }
    // The template argument and the slot name of each call belong together: the first decides
    // which kind is accepted, the second is what the error calls it.
    u->EquippedPilotData = TakePart<PilotData>(m.has_equipped_pilot_data(), m.equipped_pilot_data(), "pilot");
    u->EquippedArmorData = TakePart<ArmorData>(m.has_equipped_armor_data(), m.equipped_armor_data(), "armor");
    u->EquippedLegData = TakePart<LegData>(m.has_equipped_leg_data(), m.equipped_leg_data(), "legs");
    u->EquippedShieldData =
        TakePart<ShieldData>(m.has_equipped_shield_data(), m.equipped_shield_data(), "shield");
    u->EquippedArmData = TakePart<ArmData>(m.has_equipped_arm_data(), m.equipped_arm_data(), "arm");
    u->EquippedCannonData =
        TakePart<CannonData>(m.has_equipped_cannon_data(), m.equipped_cannon_data(), "cannon");
    u->RemoteId = m.remote_id();
    u->BotDifficulty = m.bot_difficulty();
    return u;
}

std::shared_ptr<BattleData> Take(const pb::BattleData& m) {
    auto b = std::make_shared<BattleData>();
    b->Id = m.id();
    // The presence test matters here: the default instance would otherwise give a player with id 0
    // where the battle had none.
    b->UserData1 = m.has_user_data1() ? Take(m.user_data1()) : nullptr;
    b->UserData2 = m.has_user_data2() ? Take(m.user_data2()) : nullptr;
    b->Environment = static_cast<EnvironmentOptions>(m.environment());
    b->WinnerId = m.winner_id();
    b->UserScore1 = m.user_score1();
    b->UserScore2 = m.user_score2();
    b->Seed = m.seed();
    b->LengthInSeconds = m.length_in_seconds();
    b->BotDifficulty = m.bot_difficulty();
    return b;
}

Replay Take(const pb::Replay& m, std::shared_ptr<const GameDataHolder> content) {
    // The frame list is counted before the loop below walks it, and all checks in this first pass
    // run before any part of the replay is built.
    Count(m.list_size(), ReplayFile::MaxFrames, "frames");
    // Each frame holds one world state of its own, and the received ones are added to that: three
    // frames that received 2, 0 and 1 states count as 3 + 3 = 6. The sum bounds the whole replay,
    // which a limit per frame would not, and is kept in 64 bits.
    std::int64_t states = m.list_size();
    for (const pb::ReplaySnapshot& frame : m.list()) {
        states += frame.network_snapshots_size();
        for (const pb::SnapshotWithInputs& received : frame.network_snapshots()) {
            Count(received.inputs_size(), ReplayFile::MaxListEntries, "rival inputs in one received state");
        }
    }
    Count(states, ReplayFile::MaxStates, "world states");

    Replay replay;
    if (m.has_battle_data()) {
        // Filled through a pointer to a mutable battle, because Replay holds it as const: the
        // content has to be attached before the battle is handed over. Without battle data in the
        // message, the content is dropped and replay.BattleData stays null.
        std::shared_ptr<BattleData> battle = Take(m.battle_data());
        battle->GameDataHolder = std::move(content);
        replay.BattleData = std::move(battle);
    }
    replay.ConnectSent = m.connect_sent();
    replay.ReadyReceived = m.ready_received();
    replay.ReadySent = m.ready_sent();
    replay.MyId = m.my_id();
    replay.List.reserve(static_cast<std::size_t>(m.list_size()));
    for (const pb::ReplaySnapshot& f : m.list()) {
        ReplaySnapshot frame;
        frame.GameState = Take(f.game_state());
        frame.CurrentTick = f.current_tick();
        frame.RunningTime = f.running_time();
        frame.TickGap = f.tick_gap();
        frame.Reliable = f.reliable();
        frame.InputLag = f.input_lag();
        frame.LocalInputs = Take(f.local_inputs());
        for (const pb::SnapshotWithInputs& r : f.network_snapshots()) {
            // The leading 0 stands in for the member that is not stored. ReplayConnection uses
            // only the snapshot and the inputs when it queues a recorded state.
            frame.NetworkSnapshots.push_back({0, Take(r.snapshot()), Take(r.inputs())});
        }
        replay.List.push_back(std::move(frame));
    }
    return replay;
}

}  // namespace

// Builds the complete message in memory before turning it into bytes, so for a while the replay
// exists three times: as objects, as message and as text. The result may contain zero bytes and
// has to be handled by its size, not as a C string.
std::string ReplayFile::Write(const Replay& replay) {
    pb::Replay message;
    Put(replay, message);
    std::string bytes;
    if (!message.SerializeToString(&bytes)) {
        throw ReplayFileError("the replay could not be written: " + std::to_string(replay.List.size()) +
                              " frames make a message larger than 2 GB");
    }
    return bytes;
}

// The size is checked before parsing, and also before it is narrowed to the int that protobuf
// takes, so MaxFileBytes must stay within the range of int. Zero bytes are a valid message with
// every field missing and give a replay without battle or frames. The replay keeps no reference to
// the bytes; the content is shared with the caller.
Replay ReplayFile::Read(std::string_view bytes, std::shared_ptr<const GameDataHolder> content) {
    if (bytes.size() > MaxFileBytes) {
        throw ReplayFileError("the replay file takes " + std::to_string(bytes.size()) + " bytes, more than " +
                              std::to_string(MaxFileBytes));
    }
    pb::Replay message;
    if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        throw ReplayFileError("the file is damaged or no replay: its " + std::to_string(bytes.size()) +
                              " bytes are not a replay message");
    }
    return Take(message, std::move(content));
}

}  // namespace Velmor::Gameplay
