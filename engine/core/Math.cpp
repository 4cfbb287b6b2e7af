// Colour parsing for the math types.
#include "engine/core/Math.h"

#include <cstring>

namespace engine {

// Turns hex colour text into floats, two digits per channel, with HexDigit giving -1 for a
// non-digit so that FromHex can reject the text before it writes to its output.
static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Color::FromHex(const char* hex, Color& out) {
    if (!hex || hex[0] != '#') return false;
    size_t n = std::strlen(hex + 1);
    if (n != 6 && n != 8) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = HexDigit(hex[1 + 2 * i]), lo = HexDigit(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        // For example, "80" gives 8 * 16 + 0 = 128, or about 0.502.
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

}  // namespace engine
