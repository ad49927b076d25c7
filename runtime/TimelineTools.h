/*
 * Declares stateless seeking helpers that work on whatever player the caller passes in.
 */
#pragma once

#include <string_view>

#include "engine/TimelinePlayer.h"

namespace Velmor {

// Seeks a timeline player to named clips ("annotations") of a named track.
struct TimelineTools {
    // Gives nullptr when the player has no timeline or nothing matches. The caller borrows the
    // clip and must not keep it beyond the timeline's life.
    static const Engine::TimelineClip* GetAnnotation(const Engine::ITimelinePlayer& player,
                                                     std::string_view trackName, std::string_view annotation);
    static void GoToAnnotation(Engine::ITimelinePlayer& player, std::string_view trackName,
                               std::string_view annotation);
    // False means either no such clip or a time already at or past its start.
    static bool ForwardToAnnotation(Engine::ITimelinePlayer& player, std::string_view trackName,
                                    std::string_view annotation);
    static bool BackwardToAnnotation(Engine::ITimelinePlayer& player, std::string_view trackName,
                                     std::string_view annotation);
};

}  // namespace Velmor
