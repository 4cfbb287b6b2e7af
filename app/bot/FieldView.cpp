// Reading the field from the scene.
#include "app/bot/FieldView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider.h"
#include "game/Block.h"
#include "game/CreateCtr.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "shooting/BallCtr.h"
#include "shooting/BatteryCtr.h"

namespace bot {

namespace {
// Copies the running scene into plain values and answers geometry questions about that copy. Look
// gathers the blocks first, then the launcher and ball, and works out the damage last because it
// needs both the lowest line and the launcher's height. Lowest and Margin read only the stored
// copy, so their answers go stale as the lines move down until Look is called again.
constexpr float kDegToRad = 3.14159265f / 180.0f;
}

engine::Vector2 DirectionOf(float degrees) {
    const float a = degrees * kDegToRad;
    // Rotates straight up (0, 1) counter-clockwise: 90 degrees gives (-1, 0), which is left.
    return {-std::sin(a), std::cos(a)};
}

float AngleOf(engine::Vector2 d) {
    // Inverse of DirectionOf, within -180 to 180: (-1, 0) becomes atan2(1, 0), or 90 degrees. The
    // length of d does not matter.
    return std::atan2(-d.x, d.y) / kDegToRad;
}

// The result points into `blocks`, so it is valid only while this view lives and the vector is
// unchanged. On a tie the earlier block wins.
const SeenBlock* FieldView::Lowest() const {
    const SeenBlock* low = nullptr;
    for (const SeenBlock& b : blocks)
        if (!low || b.bottom() < low->bottom()) low = &b;
    return low;
}

float FieldView::Margin() const {
    const SeenBlock* low = Lowest();
    return low ? low->bottom() - failY : std::numeric_limits<float>::max();
}

engine::Vector2 FieldView::MuzzleAt(float degrees) const {
    return launcher + DirectionOf(degrees) * muzzleDistance;
}

FieldView FieldView::Look() {
    FieldView v;
    GameMain* gm = GameMain::Instance();
    CreateCtr* cc = CreateCtr::Instance();
    v.ballSpeed = gm->ballSpeed;
    v.balls = gm->maxShootBallCount;
    v.firepower = gm->firepower;
    v.descent = gm->blockSetSpeed;
    v.stepX = gm->stepX;
    // The fail line is a thin trigger at bottomLimit; a block ends the run when it touches it.
    v.failY = gm->bottomLimit.y + 0.05f;

    // Starts at the maximum so that min() works, and stays there when no line exists, which the
    // damage step below checks for.
    v.lowestLine = std::numeric_limits<float>::max();
    for (const auto& [line, ref] : cc->gridDic) {
        const engine::GameObject* container = ref.get();
        if (!container || container->isPendingDestroy()) continue;
        const engine::Transform& t = container->transform();
        // Taken before the blocks are looked at, so a line with no countable blocks left still
        // lowers this value.
        v.lowestLine = std::min(v.lowestLine, t.position().y);
        for (int i = 0; i < t.childCount(); ++i) {
            const engine::GameObject* go = t.GetChild(i)->gameObject();
            if (!go || go->isPendingDestroy() || !go->activeInHierarchy()) continue;
            const Block* b = go->GetComponent<Block>();
            if (!b || b->Count() <= 0) continue;  // a broken block is gone on its next frame
            SeenBlock s;
            s.id = b->InstanceId();
            s.centre = go->transform().position();
            s.boss = b->_bt == BlockType2::Boss;
            // With stepX 1.2 an ordinary block gets 0.6 and a boss 1.2.
            s.half = (s.boss ? 2.0f : 1.0f) * v.stepX * 0.5f;
            s.count = b->Count();
            s.special = b->_st;
            s.buff = b->_buff;
            // Borrowed from the scene: usable only while the block exists.
            s.collider = go->GetComponent<engine::Collider>();
            v.blocks.push_back(s);
        }
    }

    // Without a launcher, its position, the muzzle distance and the ball radius keep their
    // defaults.
    if (const BatteryCtr* bat = gm->gameObject()->scene()->FindObjectOfType<BatteryCtr>()) {
        v.launcher = bat->transform().position();
        if (const engine::GameObject* muzzle = bat->sendBallPos.get())
            v.muzzleDistance = (muzzle->transform().position() - v.launcher).Magnitude();
        if (const engine::GameObject* ball = bat->ballTemplate.get())
            if (const auto* circle = ball->GetComponent<engine::CircleCollider2D>()) {
                const engine::Vector2 s = ball->transform().lossyScale();
                v.ballRadius = circle->radius() * std::max(std::fabs(s.x), std::fabs(s.y));
            }
    }

    // The damage rule of a ball contact (firepower times the speed-and-count multiplier that
    // shrinks with the height of the lowest line), as the balls compute it.
    float d = v.lowestLine == std::numeric_limits<float>::max()
                  ? 0.0f
                  : std::fabs(v.launcher.y - v.lowestLine);
    // With stepX 1.2, a distance of 5 gives 440, while a distance of 1 gives 40 and is raised to
    // 100. No line at all also ends at 100.
    float n = std::max((d - 0.5f * v.stepX) * 100.0f, 100.0f);
    v.damage =
        std::max(1, Economy::Mul(v.firepower, BallCtr::FireOffsetFor(v.ballSpeed, v.balls, n)));
    return v;
}

}  // namespace bot
