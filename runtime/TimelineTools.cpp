/*
 * Finds a named clip in a player's timeline and moves the playback time to its start. The three
 * seeking functions share GetAnnotation for the lookup; they differ in whether the current time
 * may forbid the jump. A failed lookup leaves the player untouched.
 */
#include "runtime/TimelineTools.h"

namespace Velmor {

const Engine::TimelineClip* TimelineTools::GetAnnotation(const Engine::ITimelinePlayer& player,
                                                         std::string_view trackName,
                                                         std::string_view annotation) {
    const Engine::Timeline* timeline = player.GetTimeline();
    if (timeline == nullptr) {
        return nullptr;
    }
    // Several tracks may share the name: a track without the clip doesn't end the search, and the
    // first matching clip in track order wins.
    for (const auto& track : timeline->OutputTracks) {
        if (track.Name != trackName) {
            continue;
        }
        for (const auto& clip : track.Clips) {
            if (clip.DisplayName == annotation) {
                return &clip;
            }
        }
    }
    return nullptr;
}

void TimelineTools::GoToAnnotation(Engine::ITimelinePlayer& player, std::string_view trackName,
                                   std::string_view annotation) {
    if (const auto* clip = GetAnnotation(player, trackName, annotation)) {
        player.SetTime(clip->Start);
    }
}

bool TimelineTools::ForwardToAnnotation(Engine::ITimelinePlayer& player, std::string_view trackName,
                                        std::string_view annotation) {
    const auto* clip = GetAnnotation(player, trackName, annotation);
    // Jumps strictly forward. With a clip starting at 5, time 3 moves to 5, while time 5 or 8
    // gives false and stays.
    if (clip == nullptr || player.GetTime() >= clip->Start) {
        return false;
    }
    player.SetTime(clip->Start);
    return true;
}

bool TimelineTools::BackwardToAnnotation(Engine::ITimelinePlayer& player, std::string_view trackName,
                                         std::string_view annotation) {
    const auto* clip = GetAnnotation(player, trackName, annotation);
    // The mirror case: with a start of 5, only a time above 5 moves back.
    if (clip == nullptr || player.GetTime() <= clip->Start) {
        return false;
    }
    player.SetTime(clip->Start);
    return true;
}

}  // namespace Velmor
