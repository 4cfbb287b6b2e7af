// BlockSetCtr: moves a line container down at the common descent speed every physics step,
// removes it once its last block is gone, and raises the danger warning while it is low.
#pragma once

#include "engine/core/Component.h"

class BlockSetCtr : public engine::Component {
    BS_COMPONENT(BlockSetCtr)
public:
    BlockSetCtr() = default;
    BlockSetCtr(const BlockSetCtr& o) : engine::Component(o) {}

    void FixedUpdate() override;
    void OnDestroy() override;

    /// True when the container is at or below the danger height (bottomLimit y + 3 stepX).
    bool IsInDanger() const;
};
