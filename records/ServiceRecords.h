/*
 * Small records that copy back-end replies into plain fields: the environment name, gesture
 * limits, a matchmaking ticket and leaderboard pages. Each can be built empty or straight from a
 * node, and the node constructor simply runs SetData, so building and refilling follow the same
 * path. The single-value records overwrite their fields on each fill, while a leaderboard adds to
 * its lists.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/ServerData.h"

namespace Velmor {

// The back end's configuration.
class ConfigData final : public ServerData {
public:
    ConfigData() = default;
    explicit ConfigData(JsonConstruct) {}
    explicit ConfigData(const JsonNode& node) { ConfigData::SetData(node); }

    std::optional<std::string> Env;

    void SetData(const JsonNode& node) override { Env = node["env"].AsString(); }
    // The match is exact and case-sensitive; an Env without a value compares unequal to the text,
    // so it gives false.
    bool IsProduction() const { return Env == "production"; }
};

// Gesture thresholds sent by the back end.
class GameVarsData final : public ServerData {
public:
    // Three days in seconds: 3 * 24 * 3600 = 259200.
    static constexpr std::int64_t TimeBetweenRateUsSeconds = 3 * 24 * 3600;

    GameVarsData() = default;
    explicit GameVarsData(JsonConstruct) {}
    explicit GameVarsData(const JsonNode& node) { GameVarsData::SetData(node); }

    float MaxTapDistanceCm = 0.04f;
    float MinSwipeDistanceCm = 1;
    float MaxTapTime = 0.2f;
    float MaxSwipeTime = 1;

    // Assigns the fields without testing whether their keys are present, so the defaults above
    // describe a record that has not been filled.
    void SetData(const JsonNode& node) override {
        MaxTapDistanceCm = node["max_tap_distance_cm"].AsFloat();
        MinSwipeDistanceCm = node["min_swipe_distance_cm"].AsFloat();
        MaxTapTime = node["max_tap_time"].AsFloat();
        MaxSwipeTime = node["max_swipe_time"].AsFloat();
    }
};

// A matchmaking ticket and the region it was placed in.
class MatchRequestData final : public ServerData {
public:
    MatchRequestData() = default;
    explicit MatchRequestData(JsonConstruct) {}
    explicit MatchRequestData(const JsonNode& node) { MatchRequestData::SetData(node); }

    std::optional<std::string> TicketId;
    std::optional<std::string> Region;

    void SetData(const JsonNode& node) override {
        TicketId = node["ticket_id"].AsString();
        Region = node["region"].AsString();
    }
};

// A leaderboard page of users or clans.
template <typename T>
class LeaderboardData final : public ServerData {
public:
    LeaderboardData() = default;
    explicit LeaderboardData(JsonConstruct) {}
    explicit LeaderboardData(const JsonNode& node) { LeaderboardData::SetData(node); }

    std::vector<std::shared_ptr<T>> Historic;
    std::vector<std::shared_ptr<T>> ThisWeek;
    std::vector<std::shared_ptr<T>> LastWeek;

    // Appends to the lists of the keys present; the others stay as they are.
    void SetData(const JsonNode& node) override {
        if (const auto n = node["historic"]; n.IsPresent()) {
            PopulateList(n, Historic);
        }
        if (const auto n = node["this_week"]; n.IsPresent()) {
            PopulateList(n, ThisWeek);
        }
        if (const auto n = node["last_week"]; n.IsPresent()) {
            PopulateList(n, LastWeek);
        }
    }

    // Appends one record per element in array order, so filling the same page twice lists its
    // entries twice.
    static void PopulateList(const JsonNode& array, std::vector<std::shared_ptr<T>>& list) {
        for (std::size_t i = 0; i < array.Count(); ++i) {
            // Uses T's default constructor, unlike SharedFromJson: a UserData entry starts with an
            // empty mech and parts, which stay when the reply omits them.
            auto record = std::make_shared<T>();
            record->SetData(array[i]);
            // Added only after SetData returns, so an element that throws is left out while the
            // earlier ones remain in the list.
            list.push_back(std::move(record));
        }
    }
};

}  // namespace Velmor
