// Implementation of the shared generators.
#include "engine/core/Random.h"

#include <cstdio>

namespace engine {
namespace {
// Draws numbers from two separate static streams, one for Random and one for Guid, each seeded
// from the system's random device until Seed is called. Seeding or drawing from one leaves the
// other where it was. SeededRandom::FromNewGuid takes its seed from the Guid stream, so Guid::Seed
// also decides those draws.
std::mt19937& Shared() {
    static std::mt19937 gen(std::random_device{}());
    return gen;
}
std::mt19937_64& GuidStream() {
    static std::mt19937_64 gen(std::random_device{}() ^ 0x9E3779B97F4A7C15ull);
    return gen;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    // Folds both halves into 32 bits; a seed below 2^32 is used unchanged.
    Shared().seed(static_cast<uint32_t>(seed ^ (seed >> 32)));
}

int Random::Range(int lo, int hi) {
    // An empty range returns before drawing, so the stream does not advance.
    if (hi <= lo) return lo;
    uint32_t n = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
    // With lo 0 and hi 10, raw bits 0x80000000 give 5.
    return lo + static_cast<int>(detail::Bounded(static_cast<uint32_t>(Shared()()), n));
}

float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * Value();
}

float Random::Value() {
    // The largest raw values round up to 2^32 as floats, as does the divisor, so exactly 1 can
    // come out.
    return static_cast<float>(Shared()()) / 4294967295.0f;
}

Guid Guid::NewGuid() {
    Guid g;
    uint64_t a = GuidStream()(), b = GuidStream()();
    for (size_t i = 0; i < 8; ++i) {
        // Shifting fixes the byte order, so a seed gives the same bytes on every platform.
        g.bytes[i] = static_cast<uint8_t>(a >> (8 * i));
        g.bytes[8 + i] = static_cast<uint8_t>(b >> (8 * i));
    }
    g.bytes[6] = static_cast<uint8_t>((g.bytes[6] & 0x0F) | 0x40);  // version 4
    g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3F) | 0x80);  // variant 1
    return g;
}

void Guid::Seed(uint64_t seed) {
    GuidStream().seed(seed ^ 0x9E3779B97F4A7C15ull);
}

std::string Guid::ToString() const {
    char buf[37];
    const auto& b = bytes;
    std::snprintf(buf, sizeof buf,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return buf;
}

int32_t Guid::GetHashCode() const {
    uint32_t h = 0;
    for (size_t i = 0; i < 16; i += 4) {
        uint32_t w = static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8) |
                     (static_cast<uint32_t>(bytes[i + 2]) << 16) |
                     (static_cast<uint32_t>(bytes[i + 3]) << 24);
        h ^= w;
    }
    return static_cast<int32_t>(h);
}

SeededRandom::SeededRandom(int32_t seed) : gen_(static_cast<uint32_t>(seed)) {}

SeededRandom SeededRandom::FromNewGuid() {
    return SeededRandom(Guid::NewGuid().GetHashCode());
}

int SeededRandom::Next(int lo, int hi) {
    if (hi <= lo) return lo;
    uint32_t n = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
    return lo + static_cast<int>(detail::Bounded(static_cast<uint32_t>(gen_()), n));
}

double SeededRandom::NextDouble() {
    // Dividing by 2^32 in double keeps the largest result below 1.
    return static_cast<double>(gen_()) / 4294967296.0;
}

}  // namespace engine
