// WorldClip: cuts the drawing of its object and of everything below it at a world height:
// nothing of them is drawn above `top`. The playfield's lines are drawn below the in-run top
// bar this way, so that a line slides in from under the bar's lower edge and a line pushed
// above it does not show through.
//
// Prefab fields: {"top": 7.0} (world units; omitted: no cut).
#pragma once

#include <limits>

#include "engine/core/Component.h"

namespace engine {

class WorldClip : public Component {
    BS_COMPONENT(WorldClip)
public:
    float top = std::numeric_limits<float>::infinity();  ///< world y of the cut

    void Configure(const ConfigFields& fields) override;
};

}  // namespace engine
