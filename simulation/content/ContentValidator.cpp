/*
 * Checks loaded game content and battle replies before a fight and turns the faults it finds into
 * text lines that begin with a file or fighter label. Check walks the timelines, the actions each
 * weapon needs, the colliders and the bot profiles; CheckBattleReply looks at both fighters of one
 * battle and hands their attack names to CheckFighterAttacks. These functions return their
 * findings, so one run can list many faults. Validate and ValidateBattleReply pass that list to
 * Refuse, which throws if it has entries. The holder must be filled first, because attack names
 * are resolved against its timelines.
 */
#include "simulation/content/ContentValidator.h"

#include <climits>
#include <type_traits>

#include "records/ArmData.h"
#include "records/BattleData.h"
#include "records/CannonData.h"
#include "records/MechData.h"
#include "simulation/content/ContentError.h"

namespace Velmor {

namespace {

// A rocket is removed 200 ticks after its launch; each fighter pools ten.
constexpr int RocketHoldTicks = 200;
constexpr int RocketPoolSize = 10;
// The grab start decides over its last ticks from Length - 7 on.
constexpr int GrabDecisionTicks = 7;
// Above this launch height the grenade's 100-tick life ends before it lands and blasts.
constexpr float MaxGrenadeLaunchHeight = 3.0f;

// Appends to a vector that the caller owns and that must outlive this object. Helpers given the
// same collector add to one list, in the order in which the checks run.
class Problems {
public:
    explicit Problems(std::vector<std::string>& out) : out(out) {}
    void Add(const std::string& file, const std::string& what) { out.push_back(file + ": " + what); }

private:
    std::vector<std::string>& out;
};

// Works for any track whose clips derive from ClipData. In equal to Out is accepted; In 12 with
// Out 8 is reported along with the clip's index. Gaps and overlaps between clips pass here.
template <typename Track>
void CheckClips(const Track& track, const char* name, const std::string& file, Problems& problems) {
    for (std::size_t i = 0; i < track.Clips.size(); ++i) {
        const ClipData& clip = track.Clips[i];
        if (clip.In > clip.Out) {
            problems.Add(file, std::string(name) + ".Clips[" + std::to_string(i) + "] has In " +
                                   std::to_string(clip.In) + " after Out " + std::to_string(clip.Out));
        }
    }
}

// Folds a missing attack and an attack without a name into the empty string, so callers need no
// null checks of their own.
std::string NameOf(const AttackData* attack) {
    return attack != nullptr ? attack->Name.value_or("") : "";
}

// Compares exactly with zero, since such a quaternion has no length to normalise by. Other
// quaternions that aren't of unit length pass.
bool ZeroRotation(const btQuaternion& q) {
    return q.x() == 0.0f && q.y() == 0.0f && q.z() == 0.0f && q.w() == 0.0f;
}

// Adds to the clip order test what a volume needs to have an extent and an orientation. One axis
// at zero or below is enough for a report, and a clip can be reported for both scale and rotation.
void CheckVolumeTrack(const TransformTrackData& track, const char* name, const std::string& file,
                      Problems& problems) {
    CheckClips(track, name, file, problems);
    for (std::size_t i = 0; i < track.Clips.size(); ++i) {
        const Transform& t = track.Clips[i].Transform;
        const std::string at = std::string(name) + ".Clips[" + std::to_string(i) + "]";
        if (t.Scale.x() <= 0.0f || t.Scale.y() <= 0.0f || t.Scale.z() <= 0.0f) {
            problems.Add(file, at + " has a zero or negative scale");
        }
        if (ZeroRotation(t.Rotation)) {
            problems.Add(file, at + " has a zero rotation");
        }
    }
}

// A name has to pass two steps: it must parse as a PlayerAction, and the holder must have a
// timeline for that action with this weapon. The second step is skipped when the first fails, as
// there is no action to look up.
void CheckAttackName(const GameDataHolder& holder, PlayerWeapon weapon, std::string_view name,
                     const std::string& where, Problems& problems) {
    const auto action = ParseEnum<PlayerAction>(name);
    if (!action) {
        problems.Add(where, "attack \"" + std::string(name) + "\" is no action");
    } else if (holder.FindActionData(weapon, *action) == nullptr) {
        problems.Add(where, "attack \"" + std::string(name) + "\" has no timeline for " +
                                std::string(EnumName(weapon)) + " (" +
                                ContentValidator::ActionFileName(*action) + ")");
    }
}

// Checks one timeline, where file is the label for messages and weapon is the arm used to resolve
// the attack name. A negative Length ends the check at once, because the later tests measure
// against it. Other faults are gathered side by side.
void CheckTimeline(const GameDataHolder& holder, PlayerWeapon weapon, PlayerAction action,
                   const ActionData& data, const std::string& file, Problems& problems) {
    if (data.Length < 0) {
        problems.Add(file, "negative Length " + std::to_string(data.Length));
        return;
    }
    ActionData::ForEachTrack(data, [&](const char* name, const auto& track, auto, bool volume) {
        // The type test happens at compile time, so CheckVolumeTrack is instantiated for transform
        // tracks alone. Transform tracks not flagged as volumes fall through to the plain clip
        // test, so a zero scale is no fault there.
        if constexpr (std::is_same_v<std::decay_t<decltype(track)>, TransformTrackData>) {
            if (volume) {
                CheckVolumeTrack(track, name, file, problems);
                return;
            }
        }
        CheckClips(track, name, file, problems);
    });
    for (const EffectGroupData& group : data.EffectGroups) {
        CheckClips(group.EffectTrackData, "EffectGroups.EffectTrackData", file, problems);
    }

    // Every tick the states can sample needs an animator clip, or the battle stops on "No clip".
    if (data.Length == 0) {
        // Needs its own message, because the loop below doesn't run for a Length of 0 and would
        // report nothing.
        problems.Add(file, "Length is 0");
    }
    // Clips may overlap or stand in any order, as each tick asks all of them. If they cover ticks
    // 0 to 19 of a Length of 30, tick 20 is reported.
    for (std::int32_t tick = 0; tick < data.Length; ++tick) {
        bool covered = false;
        for (const AnimatorClipData& clip : data.AnimatorTrack.Clips) {
            covered = covered || clip.Covers(tick);
        }
        if (!covered) {
            problems.Add(file, "AnimatorTrack has no clip at tick " + std::to_string(tick) + " of " +
                                   std::to_string(data.Length));
            // One report is enough; a long gap would otherwise add a line for each of its ticks.
            break;
        }
    }

    for (const EventData& event : data.EventTrack.Clips) {
        // An enum variable can hold a number that has no enumerator, so the underlying number is
        // tested.
        if (!IsDefined<PlayerEventName>(static_cast<std::int32_t>(event.PlayerEventName))) {
            problems.Add(file, "EventTrack names event number " +
                                   std::to_string(static_cast<std::int32_t>(event.PlayerEventName)));
        }
    }
    // Counts the rockets of one run of the timeline, which the pool test after the loop needs as a
    // total.
    int rockets = 0;
    for (const EmissionData& emission : data.EmissionTrack.Clips) {
        if (emission.EmissionType != EmissionType::Grenade && emission.EmissionType != EmissionType::Rocket) {
            problems.Add(file, "EmissionTrack fires emission type number " +
                                   std::to_string(static_cast<std::int32_t>(emission.EmissionType)));
        }
        if (emission.EmissionType == EmissionType::Rocket) {
            ++rockets;
        }
        if (emission.EmissionType == EmissionType::Grenade) {
            // The launch height is the left hand's y position at the tick on which the emission
            // begins. Both limits are allowed, so 0 and 3 pass while 3.1 is reported.
            const float height = data.LeftHandTrack.StateAtTick(emission.In).Position.y();
            if (height < 0.0f || height > MaxGrenadeLaunchHeight) {
                problems.Add(file, "grenade launched at height " + std::to_string(height));
            }
        }
    }
    // Assumes the attack is repeated without a pause, so Length is also the spacing between
    // launches. Two rockets need at least 40 ticks: at 39, six attacks would overlap and hold
    // twelve rockets.
    if (rockets > 0 && data.Length < ContentValidator::MinimumRocketAttackLength(rockets)) {
        problems.Add(file, "Length " + std::to_string(data.Length) + " fires " + std::to_string(rockets) +
                               " rocket(s) too often for the pool; needs at least " +
                               std::to_string(ContentValidator::MinimumRocketAttackLength(rockets)));
    }
    // With fewer than 7 ticks, Length - 7 would be negative and the window would begin before the
    // timeline does.
    if (action == PlayerAction::GrabStart && data.Length < GrabDecisionTicks) {
        problems.Add(file, "GrabStart Length " + std::to_string(data.Length) + " is shorter than its " +
                               std::to_string(GrabDecisionTicks) + "-tick decision window");
    }
    // The last tick played is Length - 1, so a hit volume that first becomes active at Length or
    // later comes too late.
    if (action == PlayerAction::Grab && data.FirstActiveTick() >= data.Length) {
        problems.Add(file, "Grab has no active hit volume, so the grab never lands");
    }

    const AttackData& attack = data.AttackData;
    if (!IsDefined<AttackDirection>(static_cast<std::int32_t>(attack.Direction))) {
        problems.Add(file, "AttackData.Direction number " +
                               std::to_string(static_cast<std::int32_t>(attack.Direction)));
    }
    // Zero is refused for the stun lengths but allowed for damage and the two pushes below, so an
    // attack may do no harm and still stun.
    if (attack.BlockStun <= 0 || attack.HitStun <= 0) {
        problems.Add(file, "AttackData stun lengths must be positive");
    }
    if (attack.Damage < 0.0f || attack.KnockBack < 0.0f || attack.PushBack < 0.0f) {
        problems.Add(file, "AttackData has a negative Damage, KnockBack or PushBack");
    }
    // The name is optional in a timeline, so null and empty are both skipped here. CheckAttackName
    // itself makes no such exception.
    if (attack.Name && !attack.Name->empty()) {
        CheckAttackName(holder, weapon, *attack.Name, file, problems);
    }
}

// Unlike the lookup in ColliderListData, this one also reports a missing name. Callers can then
// treat nullptr as already dealt with and go on to test sizes.
template <typename T>
const T* FindCollider(const std::vector<T>& list, const char* name, const char* listName,
                      Problems& problems) {
    for (const T& collider : list) {
        if (collider.Name == name) {
            return &collider;
        }
    }
    problems.Add("Colliders.json", std::string(listName) + " has no \"" + name + "\"");
    return nullptr;
}

// Runs in two passes. The first goes over every collider and refuses negative sizes but lets zero
// through; the second requires certain names and sizes above zero for them. A "Floor" with a
// negative Width is therefore reported by both.
void CheckColliders(const ColliderListData& colliders, Problems& problems) {
    const std::string file = "Colliders.json";
    auto checkBase = [&](const ColliderData& c) {
        if (ZeroRotation(c.Rotation)) {
            problems.Add(file, "\"" + c.Name + "\" has a zero rotation");
        }
    };
    for (const BoxColliderData& box : colliders.BoxColliders) {
        checkBase(box);
        if (box.Width < 0.0f || box.Length < 0.0f || box.Height < 0.0f) {
            problems.Add(file, "box \"" + box.Name + "\" has a negative size");
        }
    }
    for (const CapsuleColliderData& capsule : colliders.CapsuleColliders) {
        checkBase(capsule);
        if (capsule.Length < 0.0f || capsule.Radius < 0.0f) {
            problems.Add(file, "capsule \"" + capsule.Name + "\" has a negative size");
        }
    }
    for (const MeshColliderData& mesh : colliders.MeshColliders) {
        checkBase(mesh);
        // The indices must come in threes, so 7 indices fail even if each is valid. An empty mesh
        // passes.
        bool inRange = mesh.Indices.size() % 3 == 0;
        for (std::int32_t index : mesh.Indices) {
            // The sign is tested before the cast, as a negative index would turn into a huge
            // unsigned number. With 4 vertices, 0 to 3 are valid.
            inRange = inRange && index >= 0 && static_cast<std::size_t>(index) < mesh.Vertices.size();
        }
        if (!inRange) {
            problems.Add(file,
                         "mesh \"" + mesh.Name + "\" has indices that form no triangles of its vertices");
        }
    }
    for (const SphereColliderData& sphere : colliders.SphereColliders) {
        checkBase(sphere);
        if (sphere.Radius < 0.0f) {
            problems.Add(file, "sphere \"" + sphere.Name + "\" has a negative radius");
        }
    }
    for (const char* name : {"Floor", "Weapon"}) {
        const BoxColliderData* box = FindCollider(colliders.BoxColliders, name, "BoxColliders", problems);
        if (box != nullptr && (box->Width <= 0.0f || box->Length <= 0.0f || box->Height <= 0.0f)) {
            problems.Add(file, std::string("box \"") + name + "\" has a zero size");
        }
    }
    for (const char* name : {"PlayerCollider", "HurtboxCollider", "ClientGrenade", "ClientRocket"}) {
        const SphereColliderData* sphere =
            FindCollider(colliders.SphereColliders, name, "SphereColliders", problems);
        if (sphere != nullptr && sphere->Radius <= 0.0f) {
            problems.Add(file, std::string("sphere \"") + name + "\" has a zero radius");
        }
    }
}

void CheckBobots(const GameDataHolder& holder, Problems& problems) {
    // Starts from the expected names, not from the loaded profiles, so a missing one is noticed. A
    // loaded profile under another name isn't looked at, and of two with the same name the first
    // is checked.
    for (const std::string_view name : GameDataHolder::BobotNames) {
        const std::string file = "Bobots/" + std::string(name) + ".json";
        const BobotWithName* found = nullptr;
        for (const BobotWithName& bobot : holder.Bobots) {
            if (bobot.Name == name) {
                found = &bobot;
                break;
            }
        }
        if (found == nullptr) {
            problems.Add(file, "profile is missing");
            continue;
        }
        // An empty profile loads but leaves the bot without anything to play.
        if (found->Bobot.empty()) {
            problems.Add(file, "profile has no records");
        }
        for (std::size_t i = 0; i < found->Bobot.size(); ++i) {
            const Ai::StateAndAction& record = found->Bobot[i];
            const Ai::StateRecord& s = record.StateRecord;
            // The decision and the recorded situation share one message, which gives the record's
            // index but not the field at fault.
            const bool defined = IsDefined<PlayerStateName>(static_cast<std::int32_t>(record.Decision)) &&
                                 IsDefined<PlayerStateName>(static_cast<std::int32_t>(s.MyState)) &&
                                 IsDefined<PlayerStateName>(static_cast<std::int32_t>(s.OtherState)) &&
                                 IsDefined<PlayerAction>(static_cast<std::int32_t>(s.MyPlayerAction)) &&
                                 IsDefined<PlayerAction>(static_cast<std::int32_t>(s.OtherPlayerAction)) &&
                                 IsDefined<EmissionType>(static_cast<std::int32_t>(s.ClosestProjectileType));
            if (!defined) {
                problems.Add(file, "record " + std::to_string(i) + " has an enumeration number out of range");
            }
            for (const GameInput& input : record.Action.Inputs) {
                if (!IsDefined<PlayerAction>(static_cast<std::int32_t>(input.MoveAction))) {
                    problems.Add(file,
                                 "record " + std::to_string(i) + " has an input with an unknown MoveAction");
                    // Stops at the first bad input, so a record adds at most one line of this
                    // kind.
                    break;
                }
            }
        }
    }
}

}  // namespace

// These are the actions each weapon must be able to play; Check asks for every one of them per
// weapon. Adding an entry makes content without that timeline fail validation. The list is built
// once, on first use, and the reference stays valid until the program ends.
const std::vector<PlayerAction>& ContentValidator::RequiredActions() {
    using enum PlayerAction;
    static const std::vector<PlayerAction> actions{Idle,
                                                   WalkBackward,
                                                   WalkForward,
                                                   WalkLeft,
                                                   WalkRight,
                                                   WalkBackwardLeft,
                                                   WalkForwardRight,
                                                   WalkForwardLeft,
                                                   WalkBackwardRight,
                                                   DashBackward,
                                                   DashForward,
                                                   DashLeft,
                                                   DashRight,
                                                   Block,
                                                   BlockStart,
                                                   BlockStun,
                                                   HitStun,
                                                   HitFrontRight,
                                                   HitFrontLeft,
                                                   HitFrontHeavyRight,
                                                   HitFrontHeavyLeft,
                                                   KnockDown,
                                                   KnockDownDead,
                                                   WakeUp,
                                                   Lose,
                                                   GrabStart,
                                                   Grab,
                                                   GrabReceive,
                                                   GrabWhiff,
                                                   GrabTech};
    return actions;
}

// Builds the label of the weapon-independent timeline; the overload with a weapon puts that
// weapon's folder in between. EnumName supplies the file name, so renaming an enumerator changes
// the path shown.
std::string ContentValidator::ActionFileName(PlayerAction action) {
    return "Actions/" + std::string(EnumName(action)) + ".json";
}

std::string ContentValidator::ActionFileName(PlayerWeapon weapon, PlayerAction action) {
    return "Actions/" + std::string(EnumName(weapon)) + "/" + std::string(EnumName(action)) + ".json";
}

// Finds the shortest attack, in ticks, that can be repeated endlessly without needing more rockets
// than the pool has. It tries lengths upwards from 1, so the first that fits is the smallest. For
// one rocket, length 19 keeps 199 / 19 + 1 = 11 attacks alive, one too many; length 20 keeps 199 /
// 20 + 1 = 10, and 20 is returned. No rockets means no minimum.
int ContentValidator::MinimumRocketAttackLength(int rocketsPerAttack) {
    if (rocketsPerAttack <= 0) {
        return 0;
    }
    for (int length = 1; length <= RocketHoldTicks; ++length) {
        // Attacks started every `length` ticks keep this many rockets alive at once.
        const int attacksHeld = (RocketHoldTicks - 1) / length + 1;
        if (attacksHeld * rocketsPerAttack <= RocketPoolSize) {
            return length;
        }
    }
    // At 200 ticks just one attack is alive, so up to ten rockets fit by then. More than ten don't
    // fit even alone, and INT_MAX stands for a length that can't be met.
    return rocketsPerAttack <= RocketPoolSize ? RocketHoldTicks : INT_MAX;
}

// Gathers the faults of the whole holder; an empty result means that none of these tests failed.
// Timelines are checked one by one before the tests for missing ones, so a present but faulty
// timeline is reported for its contents and not as missing.
std::vector<std::string> ContentValidator::Check(const GameDataHolder& holder) {
    std::vector<std::string> out;
    Problems problems(out);
    for (const ActionDataWithId& entry : holder.PlayerActionData) {
        if (!IsDefined<PlayerAction>(static_cast<std::int32_t>(entry.PlayerAction))) {
            problems.Add("Actions/", "timeline for action number " +
                                         std::to_string(static_cast<std::int32_t>(entry.PlayerAction)));
            // Without a defined action there is no file name to build and no rule to choose, so
            // its contents stay unchecked.
            continue;
        }
        // Weapon-independent timelines are checked against the fist, the default arm.
        CheckTimeline(holder, PlayerWeapon::Fist, entry.PlayerAction, entry.ActionData,
                      ActionFileName(entry.PlayerAction), problems);
    }
    for (const ActionDataWithWeaponId& weapon : holder.WeaponPlayerActionData) {
        if (!IsDefined<PlayerWeapon>(static_cast<std::int32_t>(weapon.PlayerWeapon))) {
            problems.Add("Actions/", "timelines for weapon number " +
                                         std::to_string(static_cast<std::int32_t>(weapon.PlayerWeapon)));
            continue;
        }
        for (const ActionDataWithId& entry : weapon.ActionDatas) {
            if (!IsDefined<PlayerAction>(static_cast<std::int32_t>(entry.PlayerAction))) {
                continue;
            }
            CheckTimeline(holder, weapon.PlayerWeapon, entry.PlayerAction, entry.ActionData,
                          ActionFileName(weapon.PlayerWeapon, entry.PlayerAction), problems);
        }
    }
    // The hit stun always takes its root motion from the weapon-independent timeline.
    if (holder.FindActionData(PlayerAction::HitStun) == nullptr) {
        problems.Add(ActionFileName(PlayerAction::HitStun), "missing (needed without a weapon)");
    }
    // Counts through the weapons by number, which relies on PlayerWeapon running from 0 without
    // gaps. HitStun is among the required actions too, but a lookup for a weapon can't prove that
    // the weapon-independent timeline exists, hence the separate test above.
    for (std::size_t w = 0; w < EnumCount<PlayerWeapon>(); ++w) {
        const auto weapon = static_cast<PlayerWeapon>(w);
        for (PlayerAction action : RequiredActions()) {
            if (holder.FindActionData(weapon, action) == nullptr) {
                // Names both places where the timeline could be supplied. An action absent
                // everywhere gives one line per weapon.
                problems.Add(ActionFileName(action), "missing, and " + std::string(EnumName(weapon)) +
                                                         " has no " + ActionFileName(weapon, action));
            }
        }
    }
    CheckColliders(holder.Colliders, problems);
    CheckBobots(holder, problems);
    return out;
}

namespace {

// Joins all faults into a single message, one per line, so the content can be corrected in one go.
// An empty list returns without effect.
void Refuse(const std::vector<std::string>& problems) {
    if (problems.empty()) {
        return;
    }
    std::string message = "Content is not fit for battle:";
    for (const std::string& problem : problems) {
        message += "\n" + problem;
    }
    throw ContentError(message);
}

}  // namespace

void ContentValidator::Validate(const GameDataHolder& holder) {
    Refuse(Check(holder));
}

void ContentValidator::ValidateBattleReply(const GameDataHolder& holder, const BattleData& battle,
                                           const std::string& fileName) {
    Refuse(CheckBattleReply(holder, battle, fileName));
}

// Works on bare names instead of user records, so it needs no BattleData. The where text becomes
// the label of each message. The names are resolved for the given weapon, so the same chain can
// pass with one weapon and fail with another.
std::vector<std::string> ContentValidator::CheckFighterAttacks(
    const GameDataHolder& holder, PlayerWeapon weapon, std::string_view armAttackName,
    const std::vector<std::string>& chainAttackNames, std::string_view cannonAttackName,
    std::string_view where) {
    std::vector<std::string> out;
    Problems problems(out);
    const std::string file(where);
    // The comparison is exact and case-sensitive, and the arm's attack isn't looked up as a
    // timeline here.
    if (armAttackName != "Grab") {
        problems.Add(file, "the arm's own attack is \"" + std::string(armAttackName) + "\", not \"Grab\"");
    }
    for (const std::string& name : chainAttackNames) {
        CheckAttackName(holder, weapon, name, file, problems);
    }
    CheckAttackName(holder, weapon, cannonAttackName, file, problems);
    return out;
}

// Checks each side on its own and goes on after a fault, so problems of both fighters end up in
// one list. A missing user ends the check for that side, while a missing mech doesn't.
std::vector<std::string> ContentValidator::CheckBattleReply(const GameDataHolder& holder,
                                                            const BattleData& battle,
                                                            const std::string& fileName) {
    std::vector<std::string> out;
    Problems problems(out);
    const std::pair<const char*, const UserData*> sides[] = {{"attacker", battle.UserData1.get()},
                                                             {"defender", battle.UserData2.get()}};
    for (const auto& [side, user] : sides) {
        // Gives labels such as "reply.json attacker" when fileName is "reply.json".
        const std::string where = fileName + " " + side;
        if (user == nullptr) {
            problems.Add(where, "missing");
            continue;
        }
        if (user->MechData == nullptr) {
            problems.Add(where, "has no mech");
        }
        // A fighter without an arm fights with its fists and no attack sets.
        static const ArmData bareArm;
        const ArmData& arm = user->EquippedArmData != nullptr ? *user->EquippedArmData : bareArm;
        std::vector<std::string> chain;
        bool down = false;
        bool up = false;
        // Attacks of all sets go into one chain, whatever the set is called, while the flags note
        // whether "Down" and "Up" each occurred at least once.
        for (const auto& set : arm.AttackSetsData) {
            down = down || set->Name == "Down";
            up = up || set->Name == "Up";
            for (const auto& attack : set->AttacksData) {
                chain.push_back(attack->Name.value_or(""));
            }
        }
        if (!down || !up) {
            problems.Add(where, "arm needs the attack sets \"Down\" and \"Up\"");
        }
        const CannonData* cannon = user->EquippedCannonData.get();
        // A fighter without a cannon, or a cannon without an attack, gives nullptr, which NameOf
        // turns into an empty name for the check below.
        const AttackData* cannonAttack = cannon != nullptr ? cannon->AttackData.get() : nullptr;
        for (std::string& problem : CheckFighterAttacks(holder, arm.Weapon, NameOf(arm.AttackData.get()),
                                                        chain, NameOf(cannonAttack), where)) {
            // These lines already carry the fighter's label, so they go straight into out;
            // Problems::Add would prefix it a second time.
            out.push_back(std::move(problem));
        }
    }
    return out;
}

}  // namespace Velmor
