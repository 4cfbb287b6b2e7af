// Spending: which upgrade the bot buys next on the settlement screen, by policy. Pure: the
// bot reads the balance, levels and costs from the game and taps the chosen button.
#pragma once

#include <optional>
#include <string>

namespace bot {

/// The three upgrade tracks, in the order the screens list them.
enum class Track { Count, Fire, Speed };

const char* ButtonOf(Track track);  ///< "btnUpCount", "btnUpFire", "btnUpSpeed"

/// What the player has and what the next level of each track costs.
struct Shop {
    int stars = 0;
    int level[3] = {1, 1, 1};  ///< by Track
    int cost[3] = {10, 10, 10};
};

/// The track `policy` wants next, affordable or not (nothing for "none"):
///  - cheapest: the cheapest next level (ties in screen order);
///  - balanced: the track with the lowest level (ties: the cheaper, then screen order);
///  - count-first: always the ball count.
std::optional<Track> Target(const std::string& policy, const Shop& shop);
/// The target when the balance pays it, else nothing: the bot stops spending and saves up.
std::optional<Track> NextPurchase(const std::string& policy, const Shop& shop);

}  // namespace bot
