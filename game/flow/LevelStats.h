// LevelStats.h: the level statistics record the game passes with "level.won" and "level.lost".
// Members in this order; the recorded-move figures are null when nothing was recorded.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

namespace Solvane {

struct LevelStats {
    int score = 0;                                 // the level's stars
    int total_stars = 0;                           // the star total
    int win_count = 0;                             // the game's win counter
    int lose_count = 0;                            // the game's lose counter
    std::optional<int> n_moves;                    // recorded moves
    std::optional<int> n_rotates;                  // recorded rotations
    std::optional<float> first_move;               // start time of the first move
    std::optional<float> first_rotate;             // start time of the first rotation
    std::optional<float> avg_move_duration;        // mean move duration
    std::optional<float> avg_rotate_duration;      // mean rotation duration

    // The record as event data, members in declaration order, nulls kept.
    nlohmann::ordered_json ToJson() const {
        auto opt = [](const auto& v) { return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(); };
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        j["score"] = score;
        j["total_stars"] = total_stars;
        j["win_count"] = win_count;
        j["lose_count"] = lose_count;
        j["n_moves"] = opt(n_moves);
        j["n_rotates"] = opt(n_rotates);
        j["first_move"] = opt(first_move);
        j["first_rotate"] = opt(first_rotate);
        j["avg_move_duration"] = opt(avg_move_duration);
        j["avg_rotate_duration"] = opt(avg_rotate_duration);
        return j;
    }
};

} // namespace Solvane
