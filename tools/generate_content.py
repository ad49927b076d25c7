#!/usr/bin/env python3
"""Writes the starter battle content under Assets/Multiplayer/Resources/.

Blocky placeholder timelines: one animator clip per phase, hit volumes held still while live,
root motion baked one clip per tick. Run from the repository root; commit the output.
"""
import json
import os

ROOT = os.path.join("Assets", "Multiplayer", "Resources")
WEAPONS = ["Fist", "Axe", "Chain"]
# Per weapon: light reach, light close, heavy reach, heavy close (how far a blow lands).
REACH = {"Fist": (1.84, 1.51, 2.22, 1.93), "Axe": (1.68, 1.52, 2.36, 2.11), "Chain": (2.55, 2.04, 2.48, 2.48)}
# Per weapon: ticks added to the wind-up of light and heavy blows (heavier arms swing later).
WINDUP = {"Fist": (0, 0), "Axe": (2, 3), "Chain": (3, 4)}
# Per weapon: how hard its blows land (the quick fist the least).
DAMAGE = {"Fist": 0.97, "Axe": 1.35, "Chain": 1.25}
# Light and heavy blows: the first blow's base damage, and what each further blow of the chain adds.
LIGHT_DAMAGE, HEAVY_DAMAGE = (7, 2), (6, 4)
# How long a blow that lands stuns, light and heavy.
LIGHT_HIT_STUN, HEAVY_HIT_STUN = 18, 20
# How long a guarded blow holds the guard, light and heavy: short, so a fighter who guarded can
# answer before the next blow.
BLOCK_STUN = (9, 13)
# The cannons' shots.
GRENADE_DAMAGE, ROCKET_DAMAGE = 18.0, 16.0
EVENTS = {"DashBackward": 0, "DashForward": 1, "DashLeft": 2, "DashRight": 3, "Fall": 7, "GrabConnect": 8,
          "Muzzle": 10, "Tech": 12, "Attack1": 15, "Attack2": 16, "Attack3": 17, "HeavyAttack1": 18,
          "HeavyAttack2": 19, "HeavyAttack3": 20, "Shield": 21, "Grab": 22}
GRENADE, ROCKET = 0, 1
FRONT, LEFT, RIGHT = 0, 1, 2
BODY_RADIUS = 0.55
# The weapon box: width, length (forward) and height.
WEAPON_BOX = (0.3, 0.3, 0.45)
# The nearest point a blow's sweep reaches, from the body's centre: a rival whose body touches.
NEAR_REACH = 0.9
# How far short of the reach table the weapon box ends: a rival whose hurt volume (radius 0.6) the
# box touches stands at that distance, where the bots expect the blow to land.
REACH_MARGIN = 0.55
# The body sphere's centre above the floor: level with the hands and the rocket, so blows and
# projectiles reach a fighter that is not attacking (its hurtbox sphere then sits at its feet).
BODY_HEIGHT = 1.0


def vec(x, y, z):
    return {"X": round(x, 4), "Y": round(y, 4), "Z": round(z, 4)}


IDENTITY = {"X": 0.0, "Y": 0.0, "Z": 0.0, "W": 1.0}


def transform(pos=(0, 0, 0), scale=(1, 1, 1)):
    return {"Position": vec(*pos), "Rotation": IDENTITY, "Scale": vec(*scale)}


def span(i, o):
    return {"In": i, "Out": o}


def animator(phases, name):
    """phases: list of (clip suffix, ticks); back to back from tick 0."""
    clips, tick = [], 0
    for suffix, ticks in phases:
        clips.append({"In": tick, "Out": tick + ticks, "AnimationName": name, "Clip": name + suffix,
                      "BlendIn": 0, "BlendOut": 0, "Offset": 0})
        tick += ticks
    return {"Clips": clips}, tick


def volume_tracks(length):
    hurt = {"Clips": [dict(span(0, length), Transform=transform((0, 1.0, 0)))]}
    left = {"Clips": [dict(span(0, length), Transform=transform((-0.4, 1.2, 0.3)))]}
    right = {"Clips": [dict(span(0, length), Transform=transform((0.4, 1.2, 0.3)))]}
    return hurt, left, right


def root_motion(start, ticks, delta):
    """Moves the root by `delta` over `ticks` ticks from `start`, then holds it."""
    clips = []
    for t in range(ticks):
        f = (t + 1) / ticks
        clips.append(dict(span(start + t, start + t + 1), Transform=transform(tuple(d * f for d in delta))))
    clips.append(dict(span(start + ticks, 10000), Transform=transform(delta)))
    return {"Clips": clips}


def action(name, phases, anim_name=None, **extra):
    anim, length = animator(phases, anim_name or name)
    hurt, left, right = volume_tracks(length)
    data = {"Length": length, "AnimatorTrack": anim, "HurtboxTrack": hurt, "LeftHandTrack": left,
            "RightHandTrack": right}
    data.update(extra)
    return data


def attack_record(name, damage, direction, hit_stun=18, block_stun=16, knock_back=0.0, push_back=0.2):
    return {"Id": 0, "Name": name, "Damage": damage, "KnockBack": knock_back, "PushBack": push_back,
            "BlockStun": block_stun, "HitStun": hit_stun, "Direction": direction, "CriticalChance": 0,
            "CriticalMultiplier": 1.0, "BleedChance": 0, "BleedMultiplierPerSecond": 0.0, "BleedDuration": 0}


def blow(name, weapon, heavy, step):
    reach = REACH[weapon]
    far = reach[2] if heavy else reach[0]
    windup = (14 if heavy else 7) + WINDUP[weapon][1 if heavy else 0] + step
    active = 5 if heavy else 4
    recover = 16 if heavy else 12
    length = windup + active + recover
    anim_name = name + "_" + weapon
    data = action(name, [("_Windup", windup), ("_Strike", active), ("_Recover", recover)], anim_name)
    right_hand = step % 2 == 0
    # The hand reaches out to where the blow lands, measured from the body's centre; a long weapon's
    # blow sweeps the whole way in, so it also lands on a rival pressed against the body. (The weapon
    # box's forward extent follows the scale's y.)
    reach_end = far - REACH_MARGIN
    reach_start = min(far - 0.43, NEAR_REACH)
    hand = (0.4 if right_hand else -0.4, 1.2, (reach_start + reach_end) / 2)
    depth = (reach_end - reach_start) / WEAPON_BOX[1]
    hand_track = {"Clips": [dict(span(windup, windup + active), Transform=transform(hand, (1.2, depth, 1.5)))]}
    hand_track["Clips"] += data["RightHandTrack" if right_hand else "LeftHandTrack"]["Clips"]
    data["RightHandTrack" if right_hand else "LeftHandTrack"] = hand_track
    data["RightHitboxActiveTrack" if right_hand else "LeftHitboxActiveTrack"] = {
        "Clips": [span(windup, windup + active)]}
    data["InterruptibleTrack"] = {"Clips": [span(windup + active + 2, length)]}
    data["PlayerTrack"] = root_motion(0, windup, (0, 0, 0.35 if heavy else 0.2))
    data["EventTrack"] = {"Clips": [dict(span(windup, windup + 1), PlayerEventName=EVENTS[name])]}
    data["EffectGroups"] = [{"Name": "Trail", "EffectTrackData": {"Clips": [span(windup - 2, windup + active)]}}]
    first, more = HEAVY_DAMAGE if heavy else LIGHT_DAMAGE
    damage = round((first + more * step) * DAMAGE[weapon], 1)
    last = step == 2
    data["AttackData"] = attack_record(
        name, damage, RIGHT if right_hand else LEFT, hit_stun=HEAVY_HIT_STUN if heavy else LIGHT_HIT_STUN, block_stun=BLOCK_STUN[1 if heavy else 0],
        knock_back=(1.6 if heavy else 1.0) if last else 0.0, push_back=0.3 if heavy else 0.2)
    return data


def weapon_free():
    out = {}
    out["Idle"] = action("Idle", [("", 60)])
    out["Block"] = action("Block", [("", 30)], EventTrack={"Clips": [dict(span(0, 1), PlayerEventName=EVENTS["Shield"])]})
    out["BlockStart"] = action("BlockStart", [("", 6)])
    out["BlockStun"] = action("BlockStun", [("", 16)])
    out["HitStun"] = action("HitStun", [("", 18)], PlayerTrack=root_motion(0, 8, (0, 0, -0.15)))
    for name in ["HitFrontRight", "HitFrontLeft", "HitFrontHeavyRight", "HitFrontHeavyLeft"]:
        out[name] = action(name, [("_Take", 8), ("_Hold", 12)])
    out["KnockDown"] = action("KnockDown", [("_Fall", 16), ("_Lie", 24)],
                              EventTrack={"Clips": [dict(span(14, 15), PlayerEventName=EVENTS["Fall"])]},
                              PlayerTrack=root_motion(0, 14, (0, 0, -1.2)))
    out["KnockDownDead"] = action("KnockDownDead", [("_Fall", 16), ("_Lie", 64)],
                                  EventTrack={"Clips": [dict(span(14, 15), PlayerEventName=EVENTS["Fall"])]},
                                  PlayerTrack=root_motion(0, 14, (0, 0, -1.2)))
    out["WakeUp"] = action("WakeUp", [("", 30)])
    out["Lose"] = action("Lose", [("", 90)])
    for name, delta in [("DashForward", (0, 0, 1.6)), ("DashBackward", (0, 0, -1.4)), ("DashLeft", (-1.4, 0, 0)),
                        ("DashRight", (1.4, 0, 0))]:
        out[name] = action(name, [("", 20)], PlayerTrack=root_motion(0, 12, delta),
                           EventTrack={"Clips": [dict(span(0, 1), PlayerEventName=EVENTS[name])]},
                           InterruptibleTrack={"Clips": [span(16, 20)]})
    # The grab start decides over its last six stepped ticks.
    out["GrabStart"] = action("GrabStart", [("_Reach", 10), ("_Close", 8)], PlayerTrack=root_motion(0, 8, (0, 0, 0.3)))
    grab = action("Grab", [("_Hold", 14), ("_Throw", 16)],
                  EventTrack={"Clips": [dict(span(0, 1), PlayerEventName=EVENTS["GrabConnect"]),
                                        dict(span(14, 15), PlayerEventName=EVENTS["Grab"])]})
    # The grabbed fighter is held 1.6 in front; the throw hits it there.
    grab["Hitbox1ActiveTrack"] = {"Clips": [span(14, 18)]}
    grab["Hitbox1Track"] = {"Clips": [dict(span(0, 30), Transform=transform((0, 1.0, 1.6), (1.5, 1.5, 1.5)))]}
    grab["AttackData"] = attack_record("Grab", 12.0, FRONT, hit_stun=20, block_stun=16, knock_back=1.4, push_back=0.3)
    out["Grab"] = grab
    out["GrabReceive"] = action("GrabReceive", [("_Held", 14), ("_Thrown", 16)])
    out["GrabWhiff"] = action("GrabWhiff", [("", 24)])
    out["GrabTech"] = action("GrabTech", [("", 20)], PlayerTrack=root_motion(0, 8, (0, 0, -0.6)),
                             EventTrack={"Clips": [dict(span(0, 1), PlayerEventName=EVENTS["Tech"])]})
    grenade = action("GrenadeAttack", [("_Aim", 12), ("_Throw", 18)],
                     EventTrack={"Clips": [dict(span(12, 13), PlayerEventName=EVENTS["Muzzle"])]},
                     EmissionTrack={"Clips": [dict(span(12, 13), EmissionType=GRENADE, Index=0)]})
    grenade["LeftHandTrack"] = {"Clips": [dict(span(0, 30), Transform=transform((-0.4, 1.5, 0.4)))]}
    grenade["AttackData"] = attack_record("GrenadeAttack", GRENADE_DAMAGE, FRONT, hit_stun=20, knock_back=1.2)
    out["GrenadeAttack"] = grenade
    rocket = action("RocketAttack", [("_Aim", 14), ("_Fire", 22)],
                    EventTrack={"Clips": [dict(span(14, 15), PlayerEventName=EVENTS["Muzzle"])]},
                    EmissionTrack={"Clips": [dict(span(14, 15), EmissionType=ROCKET, Index=0)]})
    rocket["LeftHandTrack"] = {"Clips": [dict(span(0, 36), Transform=transform((-0.4, 1.3, 0.4)))]}
    rocket["AttackData"] = attack_record("RocketAttack", ROCKET_DAMAGE, FRONT, hit_stun=20)
    out["RocketAttack"] = rocket
    return out


WALKS = {"WalkBackward": (0, -1), "WalkForward": (0, 1), "WalkLeft": (-1, 0), "WalkRight": (1, 0),
         "WalkBackwardLeft": (-1, -1), "WalkForwardRight": (1, 1), "WalkForwardLeft": (-1, 1),
         "WalkBackwardRight": (1, -1)}


def per_weapon(weapon):
    out = {"Idle": action("Idle", [("", 60)], "Idle_" + weapon)}
    for name in WALKS:
        out[name] = action(name, [("", 30)], name + "_" + weapon)
    for step, name in enumerate(["Attack1", "Attack2", "Attack3"]):
        out[name] = blow(name, weapon, False, step)
    for step, name in enumerate(["HeavyAttack1", "HeavyAttack2", "HeavyAttack3"]):
        out[name] = blow(name, weapon, True, step)
    return out


def colliders():
    def box(name, pos, w, l, h):
        return {"Name": name, "Position": vec(*pos), "Rotation": IDENTITY, "Width": w, "Length": l, "Height": h}

    def sphere(name, r, pos=(0, 0, 0)):
        return {"Name": name, "Position": vec(*pos), "Rotation": IDENTITY, "Radius": r}

    # The floor's Length is its height; it reaches past the arena's 4.2 radius on every side.
    return {"BoxColliders": [box("Floor", (0, -0.05, 0), 9.0, 0.1, 9.0), box("Weapon", (0, 0, 0), *WEAPON_BOX)],
            "CapsuleColliders": [], "MeshColliders": [],
            "SphereColliders": [sphere("PlayerCollider", BODY_RADIUS, (0, BODY_HEIGHT, 0)), sphere("HurtboxCollider", 0.6),
                                sphere("ClientGrenade", 0.3), sphere("ClientRocket", 0.25)]}


STATES = {"Idle": 0, "Walk": 7, "Dash": 8, "Attack": 9, "Block": 12, "GrabStart": 13}
ACTIONS = {"None": 0, "DashBackward": 1, "DashForward": 2, "DashLeft": 3, "DashRight": 4, "Attack1": 5,
           "HeavyAttack1": 8, "Idle": 21, "WalkForward": 24}


def situation(distance, my_state, other_state, other_action="None", health=100.0, other_health=100.0,
              other_tick=0, projectile=None):
    record = {"RelativePosition": vec(0, 0, distance), "RelativeAngle": 180.0, "Health": health,
              "OtherHealth": other_health, "OtherState": STATES[other_state], "MyState": STATES[my_state],
              "OtherPlayerAction": ACTIONS[other_action], "MyPlayerAction": ACTIONS["Idle"],
              "OtherStateTick": other_tick, "ClosestProjectileStartTick": -1, "ClosestProjectileType": 2,
              "RelativePositionToClosestProjectile": vec(0, 0, 0), "RelativeAngleToClosestProjectile": 0.0,
              "ExtraScore": 0.0, "FloorRelativeAngleToClosestProjectile": 0.0, "FloorRelativeAngle": 0.0,
              "OtherFloorRelativeAngle": 0.0}
    if projectile:
        record.update(ClosestProjectileStartTick=projectile[0], ClosestProjectileType=projectile[1],
                      RelativePositionToClosestProjectile=vec(0, 1.0, projectile[2]),
                      RelativeAngleToClosestProjectile=180.0)
    return record


def inputs(start, pattern):
    """pattern: list of (ticks, fields) held back to back."""
    out, tick = [], start
    for ticks, fields in pattern:
        for _ in range(ticks):
            entry = {"Tick": tick, "Present": True, "AttackLeft": False, "AttackRight": False, "AttackRanged": False,
                     "Hold": False, "MoveAction": 0, "Axis2D": {"X": 0.0, "Y": 0.0}, "Win": False, "Lose": False}
            entry.update(fields)
            out.append(entry)
            tick += 1
    return out


def record(decision, state, pattern, start=1000):
    return {"Decision": STATES[decision], "Action": {"Inputs": inputs(start, pattern), "StartTick": start},
            "StateRecord": state}


def bobot(aggression):
    walk_in = record("Idle", situation(3.5, "Idle", "Idle"), [(20, {"Axis2D": {"X": 0.0, "Y": 1.0}})])
    strafe = record("Walk", situation(2.5, "Walk", "Walk"),
                    [(12, {"Axis2D": {"X": 1.0, "Y": 0.5}}), (12, {"Axis2D": {"X": -1.0, "Y": 0.5}})])
    combo = record("Idle", situation(1.6, "Idle", "Idle"),
                   [(1, {"AttackRight": True}), (14, {}), (1, {"AttackRight": True}), (14, {}),
                    (1, {"AttackRight": True}), (20, {})])
    heavy = record("Walk", situation(2.0, "Walk", "Idle"), [(1, {"AttackLeft": True}), (30, {})])
    guard = record("Idle", situation(1.8, "Idle", "Attack", "Attack1", other_tick=3), [(24, {"Hold": True})])
    grab = record("Block", situation(1.0, "Block", "Block"), [(1, {"AttackLeft": True, "AttackRight": True}), (20, {})])
    dodge = record("Idle", situation(3.0, "Idle", "Attack", projectile=(200, 1, 2.0)),
                   [(1, {"MoveAction": ACTIONS["DashLeft"]}), (20, {})])
    shoot = record("Idle", situation(4.0, "Idle", "Walk"), [(1, {"AttackRanged": True}), (36, {})])
    backoff = record("Attack", situation(1.4, "Attack", "Attack", "HeavyAttack1", health=40.0, other_tick=8),
                     [(1, {"MoveAction": ACTIONS["DashBackward"]}), (20, {})])
    records = [walk_in, strafe, combo, guard, dodge, shoot]
    if aggression >= 1:
        records.append(heavy)
    if aggression >= 2:
        records.append(grab)
    if aggression <= 1:
        records.append(backoff)
    return records


def part(kind_fields, pid, name, rarity="Common", level=1):
    base = {"id": pid, "rarity": rarity, "name": name, "level": level, "max_level": 10, "points": 0,
            "points_to_upgrade": 20, "gold_to_upgrade": 100, "xp": 4}
    base.update(kind_fields)
    return base


# The arms' damage multipliers in the catalog (Assets/Database/Catalog.sql) at level 1.
ARM_DAMAGE = {"Fist": 1.0, "Axe": 1.0, "Chain": 1.05}


def user(uid, name, weapon, cannon_attack, bot_name=None):
    attack = lambda i, n: {"id": i, "name": n}
    data = {"id": uid, "name": name, "rank": 2, "score": 520, "this_week_score": 120, "last_week_score": 300,
            "battle_count": 14, "battle_won_count": 8,
            # A level-1 mech with the level-1 starting parts of the local back end's catalog.
            "mech": {"name": "Warden", "hit_points": 100, "level": 1, "points": 3, "points_to_upgrade": 20,
                     "gold_to_upgrade": 0},
            "equipped_pilot": part({"defense": 2.0}, 11, "Scout"),
            "equipped_armor": part({"defense": 2.0}, 21, "Plating"),
            "equipped_leg": part({"defense": 2.0}, 31, "Strider"),
            "equipped_shield": part({"defense": 2.0}, 41, "Bulwark"),
            "equipped_arm": part({"kind": weapon, "damage_multiplier": ARM_DAMAGE[weapon], "critical_chance": 5,
                                  "critical_multiplier": 1.5, "bleed_chance": 0, "bleed_multiplier_per_second": 0.0,
                                  "bleed_duration": 0, "attack": attack(100, "Grab"),
                                  "attack_sets": [{"name": "Down", "attacks": [attack(101, "Attack1"), attack(102, "Attack2"), attack(103, "Attack3")]},
                                                  {"name": "Up", "attacks": [attack(104, "HeavyAttack1"), attack(105, "HeavyAttack2"), attack(106, "HeavyAttack3")]}]},
                                 51, weapon + " Arm"),
            "equipped_cannon": part({"damage_multiplier": 1.0, "attack": attack(110, cannon_attack)}, 61,
                                    cannon_attack.replace("Attack", "") + " Launcher")}
    if bot_name:
        data["bot_name"] = bot_name
    return data


def battle():
    return {"result": {"id": 7, "attacker": user(1, "Player", "Axe", "RocketAttack"),
                       "defender": user(2, "Tavine", "Chain", "GrenadeAttack", bot_name="tavine"),
                       "arena": "Pradera", "winner_id": 0, "attacker_score": 24, "attacker_gold": 40,
                       "defender_score": 18, "defender_gold": 30, "bot_difficulty": 0.3}}


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    for name, data in weapon_free().items():
        write(os.path.join("Actions", name + ".json"), data)
    for weapon in WEAPONS:
        for name, data in per_weapon(weapon).items():
            write(os.path.join("Actions", weapon, name + ".json"), data)
    write("Colliders.json", colliders())
    for aggression, name in enumerate(["tavine", "merko", "rudel", "ivra"]):
        write(os.path.join("Bobots", name + ".json"), bobot(aggression % 3))
    write("Battle.json", battle())


if __name__ == "__main__":
    main()
