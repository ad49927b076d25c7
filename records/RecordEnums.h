/*
 * Defines the enumerations the records share and pairs each with a table of its member names.
 * Values run from 0 without gaps and each table keeps the same order, so a member's value is also
 * the position of its name. A new member therefore has to go into both at the same place. The
 * array sizes are written out: an extra name fails to compile, but a forgotten one leaves an empty
 * string at the end.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

enum class ItemKind : std::int32_t { Pilot = 0, Armor = 1, Leg = 2, Shield = 3, Arm = 4, Cannon = 5 };
// ItemData's gold and xp tables have one entry per member, so a fifth rarity would need them
// extended.
enum class ItemRarity : std::int32_t { Common = 0, Rare = 1, Epic = 2, Legend = 3 };
// The value also picks the row in DefaultCardCountTable: Silver, 2, reads the third row.
// Reordering members would silently change card counts.
enum class ChestKind : std::int32_t {
    Wood = 0,
    Free = 1,
    Silver = 2,
    Gold = 3,
    Crown = 4,
    Primal = 5,
    Epic = 6,
    Legend = 7
};
enum class Currency : std::int32_t { Gold = 0, Gems = 1 };
// The member name is also the arena scene's name.
enum class EnvironmentOptions : std::int32_t {
    Default = 0,
    Savana = 1,
    Pradera = 2,
    Salar = 3,
    TrainingArena = 4
};
enum class ClanKind : std::int32_t { Open = 0, InviteOnly = 1, Closed = 2 };
enum class ClanMemberRole : std::int32_t { Leader = 0, CoLeader = 1, Elder = 2, Member = 3 };
enum class ClanMemberInviteState : std::int32_t {
    PendingClanResponse = 0,
    PendingUserResponse = 1,
    Canceled = 2,
    Accepted = 3,
    Rejected = 4
};
enum class ChatMessageKind : std::int32_t { Text = 0, Join = 1, Leave = 2, Request = 3 };

// Each specialization has to be visible before the first use of EnumNames for its type, which is
// why the tables sit beside the enumerations.
template <>
struct EnumNames<ItemKind> {
    static constexpr std::array<std::string_view, 6> Names{"Pilot",  "Armor", "Leg",
                                                           "Shield", "Arm",   "Cannon"};
};
template <>
struct EnumNames<ItemRarity> {
    static constexpr std::array<std::string_view, 4> Names{"Common", "Rare", "Epic", "Legend"};
};
template <>
struct EnumNames<ChestKind> {
    static constexpr std::array<std::string_view, 8> Names{"Wood",  "Free",   "Silver", "Gold",
                                                           "Crown", "Primal", "Epic",   "Legend"};
};
template <>
struct EnumNames<Currency> {
    static constexpr std::array<std::string_view, 2> Names{"Gold", "Gems"};
};
template <>
struct EnumNames<EnvironmentOptions> {
    static constexpr std::array<std::string_view, 5> Names{"Default", "Savana", "Pradera", "Salar",
                                                           "TrainingArena"};
};
template <>
struct EnumNames<ClanKind> {
    static constexpr std::array<std::string_view, 3> Names{"Open", "InviteOnly", "Closed"};
};
template <>
struct EnumNames<ClanMemberRole> {
    static constexpr std::array<std::string_view, 4> Names{"Leader", "CoLeader", "Elder", "Member"};
};
template <>
struct EnumNames<ClanMemberInviteState> {
    static constexpr std::array<std::string_view, 5> Names{"PendingClanResponse", "PendingUserResponse",
                                                           "Canceled", "Accepted", "Rejected"};
};
template <>
struct EnumNames<ChatMessageKind> {
    static constexpr std::array<std::string_view, 4> Names{"Text", "Join", "Leave", "Request"};
};

}  // namespace Velmor
