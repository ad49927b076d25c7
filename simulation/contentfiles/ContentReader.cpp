/*
 * Converts the text of one content file into an action timeline, a collider list or a bot profile.
 * Each entry point makes a Reader for its file, parses the text and walks the tree from the root
 * down, passing a path along so that an error can tell where it arose. Objects are checked before
 * their keys are looked up, and nested lists are built by handing small element readers to List.
 * Keys that no reader asks for are ignored. The results own their data and do not refer back to
 * the tree.
 */
#include "simulation/contentfiles/ContentReader.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "simulation/contentfiles/JsonFields.h"

namespace Velmor {

namespace {

using nlohmann::json;

// Holds the field reader for one file and the methods that build each content type on top of it.
// All methods are const and pass their results out by return value or through a reference, so
// nothing carries over from one element to the next.
class Reader {
public:
    explicit Reader(const std::string& fileName) : f(fileName) {}

    JsonFields f;

    // This and the similar methods below wrap one field conversion as a callable, so that Read and
    // List can take it as an argument. The callables capture this and must not outlive the Reader;
    // here they are used up within the call they are passed to.
    auto IntOf() const {
        return [this](const json& n, const JsonPath& p) { return f.Int(n, p); };
    }
    auto FloatOf() const {
        return [this](const json& n, const JsonPath& p) { return f.Float(n, p); };
    }
    auto BoolOf() const {
        return [this](const json& n, const JsonPath& p) { return f.Bool(n, p); };
    }
    auto StringOf() const {
        return [this](const json& n, const JsonPath& p) { return f.String(n, p); };
    }
    auto VectorOf() const {
        return [this](const json& n, const JsonPath& p) { return f.Vector(n, p); };
    }
    auto QuaternionOf() const {
        return [this](const json& n, const JsonPath& p) { return f.Quaternion(n, p); };
    }
    // The enumeration cannot be deduced from the arguments, so each use has to name it, and it
    // must match the type of the field being filled.
    template <typename E>
    auto EnumOf() const {
        return [this](const json& n, const JsonPath& p) { return f.Enum<E>(n, p); };
    }

    // Walks an array key, calling `element` on each object in it.
    template <typename T, typename Element>
    void List(const json& object, const char* key, const JsonPath& path, std::vector<T>& out,
              Element element) const {
        // An absent key leaves the list as it was, while an empty array empties it. Elements need
        // not be objects: mesh vertices and indices come through here too, so checking the type of
        // an element is up to the callable.
        const json* node = f.Find(object, key, path);
        if (node == nullptr) {
            return;
        }
        const JsonPath listPath = path.Child(key);
        f.RequireArray(*node, listPath);
        // The file's array replaces the list's earlier contents and is not appended to them. File
        // order is kept, which matters for data that is referred to by position, such as mesh
        // vertices.
        out.clear();
        out.reserve(node->size());
        for (std::size_t i = 0; i < node->size(); ++i) {
            out.push_back(element((*node)[i], listPath.Index(i)));
        }
    }

    // Fills the part all clip kinds share. Each ReadClip overload calls it first, and it is also
    // where the node is checked to be an object, so the overloads can look up their own keys right
    // after it.
    void Clip(const json& node, const JsonPath& path, ClipData& clip) const {
        f.RequireObject(node, path);
        f.Read(node, "In", path, clip.In, IntOf());
        f.Read(node, "Out", path, clip.Out, IntOf());
    }

    Transform ReadTransform(const json& node, const JsonPath& path) const {
        f.RequireObject(node, path);
        Transform transform;
        f.Read(node, "Position", path, transform.Position, VectorOf());
        // Without these keys the object mapper would give zero scale and a zero quaternion,
        // which collapse a volume to nothing; a transform must carry both.
        const json& rotation = f.Require(node, "Rotation", path);
        // Both keys are fetched before either is converted, so a missing Scale is reported ahead
        // of a malformed Rotation. Position has no such demand, since a volume at its default
        // place keeps its size.
        const json& scale = f.Require(node, "Scale", path);
        transform.Rotation = f.Quaternion(rotation, path.Child("Rotation"));
        transform.Scale = f.Vector(scale, path.Child("Scale"));
        return transform;
    }

    // A track is an object that wraps its array under "Clips", hence the two steps: find the
    // track, then list its clips. An action without the track keeps it as constructed. The path
    // starts at the root, so this fits only tracks that are direct keys of the action.
    template <typename Track, typename ClipReader>
    void ReadTrack(const json& action, const char* key, Track& track, ClipReader clipReader) const {
        const json* node = f.Find(action, key, JsonPath::Root());
        if (node == nullptr) {
            return;
        }
        const JsonPath path = JsonPath::Root().Child(key);
        f.RequireObject(*node, path);
        List(*node, "Clips", path, track.Clips, clipReader);
    }

    // A clip of each kind: In and Out, then what the kind carries.
    void ReadClip(const json& n, const JsonPath& p, ClipData& clip) const { Clip(n, p, clip); }
    // The base call binds the clip to its ClipData part, filling In and Out in place before the
    // fields of this kind are added.
    void ReadClip(const json& n, const JsonPath& p, AnimatorClipData& clip) const {
        Clip(n, p, clip);
        f.Read(n, "AnimationName", p, clip.AnimationName, StringOf());
        f.Read(n, "Clip", p, clip.Clip, StringOf());
        f.Read(n, "BlendIn", p, clip.BlendIn, IntOf());
        f.Read(n, "BlendOut", p, clip.BlendOut, IntOf());
        f.Read(n, "Offset", p, clip.Offset, IntOf());
    }
    void ReadClip(const json& n, const JsonPath& p, TransformClipData& clip) const {
        Clip(n, p, clip);
        // A transform that is present must be complete, because ReadTransform demands its rotation
        // and scale. The key itself is looked up through Read and is not demanded here.
        f.Read(n, "Transform", p, clip.Transform,
               [this](const json& t, const JsonPath& tp) { return ReadTransform(t, tp); });
    }
    void ReadClip(const json& n, const JsonPath& p, EventData& clip) const {
        Clip(n, p, clip);
        f.Read(n, "PlayerEventName", p, clip.PlayerEventName, EnumOf<PlayerEventName>());
    }
    void ReadClip(const json& n, const JsonPath& p, EmissionData& clip) const {
        Clip(n, p, clip);
        f.Read(n, "EmissionType", p, clip.EmissionType, EnumOf<EmissionType>());
        f.Read(n, "Index", p, clip.Index, IntOf());
    }
    // Makes the element reader for one clip kind; the static type of the local clip selects the
    // ReadClip overload. A new kind derived from ClipData needs an overload of its own: without
    // one it would still compile, bind to the ClipData overload and lose everything but In and
    // Out.
    template <class ClipKind>
    auto ClipOf() const {
        return [this](const json& n, const JsonPath& p) {
            ClipKind clip;
            ReadClip(n, p, clip);
            return clip;
        };
    }

    // Copies the fields one by one with no check between them, so limits that involve several
    // fields, or the meaning of a value, are not enforced at this point.
    AttackData ReadAttack(const json& node, const JsonPath& path) const {
        f.RequireObject(node, path);
        AttackData attack;
        f.Read(node, "Id", path, attack.Id, IntOf());
        f.Read(node, "Name", path, attack.Name, StringOf());
        f.Read(node, "Damage", path, attack.Damage, FloatOf());
        f.Read(node, "KnockBack", path, attack.KnockBack, FloatOf());
        f.Read(node, "PushBack", path, attack.PushBack, FloatOf());
        f.Read(node, "BlockStun", path, attack.BlockStun, IntOf());
        f.Read(node, "HitStun", path, attack.HitStun, IntOf());
        f.Read(node, "Direction", path, attack.Direction, EnumOf<AttackDirection>());
        f.Read(node, "CriticalChance", path, attack.CriticalChance, IntOf());
        f.Read(node, "CriticalMultiplier", path, attack.CriticalMultiplier, FloatOf());
        f.Read(node, "BleedChance", path, attack.BleedChance, IntOf());
        f.Read(node, "BleedMultiplierPerSecond", path, attack.BleedMultiplierPerSecond, FloatOf());
        f.Read(node, "BleedDuration", path, attack.BleedDuration, IntOf());
        return attack;
    }

    // Builds a whole timeline from the root object: its length, the tracks, the attack and the
    // effect groups. The parts do not depend on each other, so their order only decides which
    // error is reported first.
    ActionData ReadAction(const json& root) const {
        f.RequireObject(root, JsonPath::Root());
        ActionData action;
        f.Read(root, "Length", JsonPath::Root(), action.Length, IntOf());
        // ForEachTrack supplies each track with its JSON key, so the set of tracks is defined in
        // ActionData and not repeated here. The clip kind is taken from the element type of the
        // track's Clips vector; decay_t strips any reference or const so that value_type can be
        // named. The last two arguments are not needed for reading.
        ActionData::ForEachTrack(action, [&](const char* name, auto& track, auto, bool) {
            using ClipKind = typename std::decay_t<decltype(track.Clips)>::value_type;
            ReadTrack(root, name, track, ClipOf<ClipKind>());
        });
        f.Read(root, "AttackData", JsonPath::Root(), action.AttackData,
               [this](const json& n, const JsonPath& p) { return ReadAttack(n, p); });
        List(root, "EffectGroups", JsonPath::Root(), action.EffectGroups,
             [this](const json& n, const JsonPath& p) {
                 f.RequireObject(n, p);
                 EffectGroupData group;
                 f.Read(n, "Name", p, group.Name, StringOf());
                 // The same shape as in ReadTrack, an object around "Clips", but written out
                 // because this track lies inside a group and its errors must carry the group's
                 // path. A group without the key is kept, with its clips as constructed.
                 if (const json* track = f.Find(n, "EffectTrackData", p)) {
                     const JsonPath trackPath = p.Child("EffectTrackData");
                     f.RequireObject(*track, trackPath);
                     // Effect clips are read as plain ClipData, so only In and Out are taken from
                     // them.
                     List(*track, "Clips", trackPath, group.EffectTrackData.Clips, ClipOf<ClipData>());
                 }
                 return group;
             });
        return action;
    }

    // Fills what the four shapes share, through a reference to their common base. The rotation is
    // demanded, as in a transform, while name and position are not. It also checks that the node
    // is an object, so it has to run before the shape's own keys are read.
    void Collider(const json& node, const JsonPath& path, ColliderData& collider) const {
        f.RequireObject(node, path);
        f.Read(node, "Name", path, collider.Name, StringOf());
        f.Read(node, "Position", path, collider.Position, VectorOf());
        collider.Rotation = f.Quaternion(f.Require(node, "Rotation", path), path.Child("Rotation"));
    }

    // Each shape has its own array, and a file may leave out the arrays it does not use. Within
    // every element the shared collider part comes first and the dimensions after it.
    ColliderListData ReadColliders(const json& root) const {
        f.RequireObject(root, JsonPath::Root());
        ColliderListData list;
        List(root, "BoxColliders", JsonPath::Root(), list.BoxColliders,
             [this](const json& n, const JsonPath& p) {
                 BoxColliderData box;
                 Collider(n, p, box);
                 f.Read(n, "Width", p, box.Width, FloatOf());
                 f.Read(n, "Length", p, box.Length, FloatOf());
                 f.Read(n, "Height", p, box.Height, FloatOf());
                 return box;
             });
        List(root, "CapsuleColliders", JsonPath::Root(), list.CapsuleColliders,
             [this](const json& n, const JsonPath& p) {
                 CapsuleColliderData capsule;
                 Collider(n, p, capsule);
                 f.Read(n, "Length", p, capsule.Length, FloatOf());
                 f.Read(n, "Radius", p, capsule.Radius, FloatOf());
                 return capsule;
             });
        List(root, "MeshColliders", JsonPath::Root(), list.MeshColliders,
             [this](const json& n, const JsonPath& p) {
                 MeshColliderData mesh;
                 Collider(n, p, mesh);
                 // Vertices and indices are lists inside the list element, so their paths extend
                 // the path of this mesh and an error can point at a single vertex or index.
                 List(n, "Vertices", p, mesh.Vertices, VectorOf());
                 List(n, "Indices", p, mesh.Indices, IntOf());
                 return mesh;
             });
        List(root, "SphereColliders", JsonPath::Root(), list.SphereColliders,
             [this](const json& n, const JsonPath& p) {
                 SphereColliderData sphere;
                 Collider(n, p, sphere);
                 f.Read(n, "Radius", p, sphere.Radius, FloatOf());
                 return sphere;
             });
        return list;
    }

    GameInput ReadInput(const json& node, const JsonPath& path) const {
        f.RequireObject(node, path);
        GameInput input;
        f.Read(node, "Tick", path, input.Tick, IntOf());
        f.Read(node, "Present", path, input.Present, BoolOf());
        f.Read(node, "AttackLeft", path, input.AttackLeft, BoolOf());
        f.Read(node, "AttackRight", path, input.AttackRight, BoolOf());
        f.Read(node, "AttackRanged", path, input.AttackRanged, BoolOf());
        f.Read(node, "Hold", path, input.Hold, BoolOf());
        f.Read(node, "MoveAction", path, input.MoveAction, EnumOf<PlayerAction>());
        // The two axes are written straight into the input's own pair, as there is no ready
        // converter for a two-part vector. The JSON keys are upper case while the fields are lower
        // case. Without the key the pair stays as constructed.
        if (const json* axis = f.Find(node, "Axis2D", path)) {
            const JsonPath axisPath = path.Child("Axis2D");
            f.RequireObject(*axis, axisPath);
            f.Read(*axis, "X", axisPath, input.Axis2D.x, FloatOf());
            f.Read(*axis, "Y", axisPath, input.Axis2D.y, FloatOf());
        }
        f.Read(node, "Win", path, input.Win, BoolOf());
        f.Read(node, "Lose", path, input.Lose, BoolOf());
        return input;
    }

    // Starts from a default record, whose values stand for a situation without a projectile: start
    // tick -1 and type None. The key names equal the field names, so a renamed field needs its key
    // string kept as the files have it.
    Ai::StateRecord ReadStateRecord(const json& node, const JsonPath& path) const {
        f.RequireObject(node, path);
        Ai::StateRecord r;
        f.Read(node, "RelativePosition", path, r.RelativePosition, VectorOf());
        f.Read(node, "RelativeAngle", path, r.RelativeAngle, FloatOf());
        f.Read(node, "Health", path, r.Health, FloatOf());
        f.Read(node, "OtherHealth", path, r.OtherHealth, FloatOf());
        f.Read(node, "OtherState", path, r.OtherState, EnumOf<PlayerStateName>());
        f.Read(node, "MyState", path, r.MyState, EnumOf<PlayerStateName>());
        f.Read(node, "OtherPlayerAction", path, r.OtherPlayerAction, EnumOf<PlayerAction>());
        f.Read(node, "MyPlayerAction", path, r.MyPlayerAction, EnumOf<PlayerAction>());
        f.Read(node, "OtherStateTick", path, r.OtherStateTick, IntOf());
        f.Read(node, "ClosestProjectileStartTick", path, r.ClosestProjectileStartTick, IntOf());
        f.Read(node, "ClosestProjectileType", path, r.ClosestProjectileType, EnumOf<EmissionType>());
        f.Read(node, "RelativePositionToClosestProjectile", path, r.RelativePositionToClosestProjectile,
               VectorOf());
        f.Read(node, "RelativeAngleToClosestProjectile", path, r.RelativeAngleToClosestProjectile, FloatOf());
        f.Read(node, "ExtraScore", path, r.ExtraScore, FloatOf());
        f.Read(node, "FloorRelativeAngleToClosestProjectile", path, r.FloorRelativeAngleToClosestProjectile,
               FloatOf());
        f.Read(node, "FloorRelativeAngle", path, r.FloorRelativeAngle, FloatOf());
        f.Read(node, "OtherFloorRelativeAngle", path, r.OtherFloorRelativeAngle, FloatOf());
        return r;
    }

    // The root of a bot file is an array and not an object, so List, which looks its array up by
    // key, cannot be used and the loop is written out. Paths therefore begin with the record's
    // index. Records keep their file order.
    std::vector<Ai::StateAndAction> ReadBobot(const json& root) const {
        f.RequireArray(root, JsonPath::Root());
        std::vector<Ai::StateAndAction> records;
        records.reserve(root.size());
        for (std::size_t i = 0; i < root.size(); ++i) {
            const json& node = root[i];
            const JsonPath path = JsonPath::Root().Index(i);
            f.RequireObject(node, path);
            Ai::StateAndAction record;
            f.Read(node, "Decision", path, record.Decision, EnumOf<PlayerStateName>());
            // Action is a wrapper object with the inputs and their start tick. When it is absent
            // the record stays in the profile with no inputs and a start tick of 0.
            if (const json* action = f.Find(node, "Action", path)) {
                const JsonPath actionPath = path.Child("Action");
                f.RequireObject(*action, actionPath);
                List(*action, "Inputs", actionPath, record.Action.Inputs,
                     [this](const json& n, const JsonPath& p) { return ReadInput(n, p); });
                f.Read(*action, "StartTick", actionPath, record.Action.StartTick, IntOf());
            }
            // Read only after the inputs, but independent of them; a record without this key keeps
            // the default situation.
            f.Read(node, "StateRecord", path, record.StateRecord,
                   [this](const json& n, const JsonPath& p) { return ReadStateRecord(n, p); });
            records.push_back(std::move(record));
        }
        return records;
    }
};

}  // namespace

// The parsed tree is a temporary that lives until the end of the full expression, so the node
// pointers and references used during the walk stay valid until the result is complete. The other
// two entry points rely on the same rule.
ActionData ContentReader::ReadActionData(std::string_view text, const std::string& fileName) {
    Reader reader(fileName);
    return reader.ReadAction(reader.f.Parse(text));
}

ColliderListData ContentReader::ReadColliderListData(std::string_view text, const std::string& fileName) {
    Reader reader(fileName);
    return reader.ReadColliders(reader.f.Parse(text));
}

std::vector<Ai::StateAndAction> ContentReader::ReadBobot(std::string_view text, const std::string& fileName) {
    Reader reader(fileName);
    return reader.ReadBobot(reader.f.Parse(text));
}

}  // namespace Velmor
