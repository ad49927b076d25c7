/*
 * Defines the action codes and the table of their names. A code travels as a single byte in
 * GameInput, and the dash test in PlayerActionMethods depends on the order of the numbers, so a
 * renumbering reaches beyond this enum.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// The fighter's action code; the names are also move timeline file names and content keys.
enum class PlayerAction : std::int32_t {
    // The default of GameInput::MoveAction and the value that ClearOneTimeActions puts back.
    None = 0,
    // The four dashes must stay consecutive, from DashBackward to DashRight, because IsDash tests
    // them as a range.
    DashBackward = 1,
    DashForward = 2,
    DashLeft = 3,
    DashRight = 4,
    Attack1 = 5,
    Attack2 = 6,
    Attack3 = 7,
    HeavyAttack1 = 8,
    HeavyAttack2 = 9,
    HeavyAttack3 = 10,
    KnockDown = 11,
    KnockDownDead = 12,
    HitStun = 13,
    BlockStun = 14,
    GrenadeAttack = 15,
    GrabStart = 16,
    Grab = 17,
    GrabReceive = 18,
    GrabWhiff = 19,
    GrabTech = 20,
    Idle = 21,
    IdleGui = 22,
    WalkBackward = 23,
    WalkForward = 24,
    WalkLeft = 25,
    WalkRight = 26,
    WalkBackwardLeft = 27,
    WalkForwardRight = 28,
    WalkForwardLeft = 29,
    WalkBackwardRight = 30,
    WakeUp = 31,
    EndAttack1 = 32,
    EndAttack2 = 33,
    EndAttack3 = 34,
    Lose = 35,
    Victory = 36,
    // Related names are not always neighbours: GrabHit is 37 while the other grab codes are 16 to
    // 20, so a range test over those would miss it.
    GrabHit = 37,
    Attack1Startup = 38,
    Attack1Execution = 39,
    HeavyAttack1Startup = 40,
    HeavyAttack1Execution = 41,
    HitFrontRight = 42,
    HitFrontLeft = 43,
    HitLeft = 44,
    HitRight = 45,
    HitBack1 = 46,
    HitBack2 = 47,
    HitFrontHeavyRight = 48,
    HitFrontHeavyLeft = 49,
    Block = 50,
    RocketAttack = 51,
    // The highest code. GameInput writes only the low byte, so codes above 255 would not survive a
    // round trip.
    BlockStart = 52
};

template <>
struct EnumNames<PlayerAction> {
    // Each name stands at the index equal to its code, as "Idle" does at 21. With too few strings
    // the array still compiles and ends in empty names, so a new code needs both a larger size and
    // its string in the right place.
    static constexpr std::array<std::string_view, 53> Names{
        "None", "DashBackward", "DashForward", "DashLeft", "DashRight", "Attack1", "Attack2",
        "Attack3", "HeavyAttack1", "HeavyAttack2", "HeavyAttack3", "KnockDown", "KnockDownDead",
        "HitStun", "BlockStun", "GrenadeAttack", "GrabStart", "Grab", "GrabReceive", "GrabWhiff",
        "GrabTech", "Idle", "IdleGui", "WalkBackward", "WalkForward", "WalkLeft", "WalkRight",
        "WalkBackwardLeft", "WalkForwardRight", "WalkForwardLeft", "WalkBackwardRight", "WakeUp",
        "EndAttack1", "EndAttack2", "EndAttack3", "Lose", "Victory", "GrabHit", "Attack1Startup",
        "Attack1Execution", "HeavyAttack1Startup", "HeavyAttack1Execution", "HitFrontRight",
        "HitFrontLeft", "HitLeft", "HitRight", "HitBack1", "HitBack2", "HitFrontHeavyRight",
        "HitFrontHeavyLeft", "Block", "RocketAttack", "BlockStart"};
};

}  // namespace Velmor
