// The shared seedable uniform generator, the seedable GUID source, and the small
// generator that is seeded per draw from a new GUID's hash.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace engine {

/// The runtime's one shared uniform generator. Integer ranges exclude the upper bound;
/// float ranges include both ends. The mapping from raw bits to ranges is our own, so a
/// seed gives the same draws with every standard library.
class Random {
public:
    static void Seed(uint64_t seed);
    /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [min, max].
    static float Range(float min, float max);
    /// Float in [0, 1].
    static float Value();
};

/// A 128-bit globally unique identifier drawn from its own seedable stream.
struct Guid {
    std::array<uint8_t, 16> bytes{};

    static Guid NewGuid();
    /// Reseeds the GUID stream (a `--seed` run is reproducible).
    static void Seed(uint64_t seed);
    /// Lower-case 8-4-4-4-12 hex text.
    std::string ToString() const;
    /// A 32-bit hash of the identifier.
    int32_t GetHashCode() const;
};

/// A small generator of its own, for draws that take a fresh generator each time
/// (weighted picks, break-effect tints). `FromNewGuid` seeds it with a new GUID's hash.
class SeededRandom {
public:
    explicit SeededRandom(int32_t seed);
    static SeededRandom FromNewGuid();
    /// Integer in [minInclusive, maxExclusive).
    int Next(int minInclusive, int maxExclusive);
    /// Double in [0, 1).
    double NextDouble();

private:
    std::mt19937 gen_;
};

namespace detail {
/// Maps 32 random bits onto [0, n) without modulo bias worth speaking of (n < 2^31).
inline uint32_t Bounded(uint32_t bits, uint32_t n) {
    return static_cast<uint32_t>((static_cast<uint64_t>(bits) * n) >> 32);
}
}  // namespace detail

}  // namespace engine
