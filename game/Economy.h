// Economy: the arithmetic of everything a player earns or pays for. Balances, levels, counts
// and scores are the store's 32-bit integers; sums and products of them are worked out in 64
// bits and saturate at the ends of that range, so no stored value can wrap or overflow.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Economy {

inline constexpr int kIntMax = std::numeric_limits<std::int32_t>::max();
inline constexpr int kIntMin = std::numeric_limits<std::int32_t>::min();

/// The highest upgrade level of every track. Reaching it costs more stars than any player
/// could collect (the last level alone 1 000 000 or 3 000 000), and every value derived from
/// it (ball speed, volley, damage) stays far from the ends of the integer range. A stored
/// level above it was never written by the game.
inline constexpr int kMaxLevel = 100000;

/// `v` clamped into the store's integer range.
constexpr int Saturate(std::int64_t v) {
    return v > kIntMax ? kIntMax : v < kIntMin ? kIntMin : static_cast<int>(v);
}
/// a + b without wrapping.
constexpr int Add(int a, std::int64_t b) {
    return Saturate(static_cast<std::int64_t>(a) + b);
}
/// a * b without wrapping (both factors are 32-bit, so the product fits in 64 bits).
constexpr int Mul(int a, int b) {
    return Saturate(static_cast<std::int64_t>(a) * b);
}
/// A float rounded half to even and clamped into the integer range; NaN gives 0.
inline int RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r >= static_cast<double>(kIntMax)) return kIntMax;
    if (r <= static_cast<double>(kIntMin)) return kIntMin;
    return static_cast<int>(r);
}
/// A float truncated toward zero and clamped into the integer range; NaN gives 0.
inline int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(kIntMax)) return kIntMax;
    if (v <= static_cast<double>(kIntMin)) return kIntMin;
    return static_cast<int>(v);
}

/// A star balance after adding `amount` (a payout, a grant, a reward): never below 0, never
/// past the largest value the store holds.
constexpr int AddStars(int balance, std::int64_t amount) {
    const std::int64_t v = static_cast<std::int64_t>(balance < 0 ? 0 : balance) + amount;
    return v < 0 ? 0 : Saturate(v);
}

/// Upgrade costs at `level` (the cost of the next level): 10 L for ball count and firepower,
/// 30 L - 20 for ball speed.
constexpr int CountCost(int level) {
    return Saturate(static_cast<std::int64_t>(level) * 10);
}
constexpr int SpeedCost(int level) {
    return Saturate(static_cast<std::int64_t>(level) * 30 - 20);
}

}  // namespace Economy
