// BallSkin: the sprite a ball wears for a ball skin. The launcher dresses each ball it fires
// and a ball can be dressed by itself, through this one rule.
#pragma once

#include <string>

/// "UI/ball<serial>": ball skin `serial`'s picture.
inline std::string BallSkinSprite(int serial) {
    return "UI/ball" + std::to_string(serial);
}
