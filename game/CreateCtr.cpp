// CreateCtr: the line generator. Lines, their slots and specials, the split of a line's value
// among its blocks, the boss line, and the register of live line containers.
#include "game/CreateCtr.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "game/BlockSetCtr.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "game/SavedRecord.h"
#include "game/SetColor.h"

// Builds the lines of blocks that descend on the player, twelve to a wave with the last one a boss
// line. CreateLine drives it: it advances the counters, SetUpGrid makes the container, CreateRow
// picks slots, splits the value and places each block, and CreateBoss adds the large one. The
// steps talk through members such as gridContainer, ran and ValueList, so their order matters.
// GameMain supplies the geometry, run state and odds, and its LineTrigger reads back the start
// position kept here to decide when the next line is due.
BS_REGISTER_COMPONENT(CreateCtr);

namespace {

constexpr float kGap = GameMain::kBlockGap;

/// "lines" of the state dump: every live container with its blocks.
nlohmann::json DumpLines() {
    nlohmann::json lines = nlohmann::json::array();
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    CreateCtr* creator = rt ? rt->scene().FindObjectOfType<CreateCtr>() : nullptr;
    if (!creator) return lines;
    // Walks the scene children rather than gridDic, so a container whose number a newer line has
    // taken over is still listed.
    for (engine::Transform* child : creator->transform().children()) {
        engine::GameObject* container = child->gameObject();
        nlohmann::json blocks = nlohmann::json::array();
        for (engine::Transform* bt : child->children()) {
            Block* b = bt->gameObject()->GetComponent<Block>();
            if (!b) continue;
            engine::Vector2 p = bt->position();
            blocks.push_back({{"name", bt->gameObject()->name},
                              {"Count", b->Count()},
                              {"_st", ToString(b->_st)},
                              {"_bt", ToString(b->_bt)},
                              {"_buff", ToString(b->_buff)},
                              {"_block", ToString(b->_block)},
                              {"x", p.x},
                              {"y", p.y}});
        }
        lines.push_back(
            {{"name", container->name}, {"y", child->position().y}, {"blocks", blocks}});
    }
    return lines;
}

nlohmann::json DumpGridDic() {
    nlohmann::json keys = nlohmann::json::array();
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    CreateCtr* creator = rt ? rt->scene().FindObjectOfType<CreateCtr>() : nullptr;
    if (!creator) return keys;
    for (const auto& [serial, container] : creator->gridDic)
        if (container) keys.push_back(serial);
    return keys;
}

}  // namespace

void CreateCtr::Configure(const engine::ConfigFields& fields) {
    if (fields.Has("blockTemplates")) {
        // A configured list replaces the old one entirely. Its order matters, because CreateBlock
        // and CreateBoss use a BlockType value as the index.
        blockTemplates.clear();
        for (engine::GameObject* go : fields.Objects("blockTemplates")) {
            Block* b = go->GetComponent<Block>();
            if (!b) fields.Fail("blockTemplates", "\"" + go->name + "\" has no Block");
            blockTemplates.push_back(b);
        }
    }
    fields.Get("colorStep", colorStep);
}

void CreateCtr::Awake() {
    // The dump functions look the creator up at each call instead of capturing this, so they
    // return an empty array once it is gone.
    engine::StateDump::Register("lines", DumpLines);
    engine::StateDump::Register("gridDic", DumpGridDic);
}

void CreateCtr::OnDestroy() {
    // Containers destroyed after this point find no entry to erase in BlockSetCtr::OnDestroy.
    gridDic.clear();
}

void CreateCtr::Init() {
    // GameMain::Init must have computed stepX before this copy is taken; GameMain::FollowView
    // refreshes the copy when the field is laid out again.
    stepX = GameMain::Instance()->stepX;
    const int used = SavedRecord::ReadChoice(SaveKeys::Used, SaveKeys::kSkinCount);
    blockColors = SetColor::Instance()->GetColors(used);
    engine::Log::Info("当前使用皮肤：" + std::to_string(used));
    effectSerial = used;
    ballSkinSerial = SavedRecord::ReadChoice(SaveKeys::BallUsed, SaveKeys::kBallCount);
}

void CreateCtr::ReduceTo(std::vector<int>& items, int count) {
    // Removing random entries one at a time keeps the survivors in order. A negative count empties
    // the list, and a count at or above the size leaves it unchanged.
    while (static_cast<int>(items.size()) > std::max(count, 0))
        items.erase(items.begin() + engine::Random::Range(0, static_cast<int>(items.size())));
}

void CreateCtr::CreateLine() {
    GameMain* gm = GameMain::Instance();
    if (!gm->isCreateGrid) return;
    if (gm->LineNum < 12) {
        gm->LineNum += 1;
    } else {
        gm->LineNum = 1;
        gm->currentWave += 1;
        gm->isCreateBoss = false;
    }
    // Must precede the block creation below, which parents every block to the new gridContainer.
    SetUpGrid(gm->LineNum);
    engine::Log::Info("LineNum " + std::to_string(gm->LineNum));
    if (gm->LineNum > 2) gm->GameStart = false;
    if (gm->LineNum > 11) {
        gm->isCreateBoss = true;
        gm->isBuffCreated = false;
    }
    ran = gm->GameStart ? gm->numberOfColumn : gm->CountCal();
    const int specialNum = gm->SetSpecialNum();
    const float pitch = stepX + kGap;

    if (gm->isCreateBoss) {
        // A 2 x 2 boss in columns p+1 and p+2, never the outer columns, with two rows of
        // ordinary blocks around it; the boss is worth both rows together.
        const int places = std::max(gm->numberOfColumn - 3, 1);
        const int p = engine::Random::Range(0, places);
        // The centre lies midway between columns p+1 and p+2 and between rows 0 and 1. With 6
        // columns p is 0 to 2, so the boss covers columns 1-2, 2-3 or 3-4.
        const engine::Vector3 bossPos{gm->startX + (static_cast<float>(p) + 1.5f) * pitch,
                                      0.5f * pitch, 0.0f};
        int bossValue = 0;
        for (int r = 0; r < 2; ++r) {
            std::vector<engine::Vector3> positions;
            for (int i = 0; i < gm->numberOfColumn; ++i)
                if (i != p + 1 && i != p + 2)
                    positions.push_back({gm->startX + static_cast<float>(i) * pitch,
                                         static_cast<float>(r) * pitch, 0.0f});
            CreateRow(positions, specialNum);
            // Each row splits a full line value of its own, so at 50 per row the boss gets 100;
            // the addition saturates instead of wrapping.
            bossValue = Economy::Add(bossValue, gm->SumBlockValue());
        }
        CreateBoss(bossPos, bossValue);
    } else {
        std::vector<engine::Vector3> positions;
        for (int i = 0; i < gm->numberOfColumn; ++i)
            positions.push_back({gm->startX + static_cast<float>(i) * pitch, 0.0f, 0.0f});
        CreateRow(positions, specialNum);
    }
    // Added after the blocks because BlockSetCtr destroys a container without children at its
    // physics step. A line that received no blocks is cleared away the same way.
    if (gridContainer) gridContainer->AddComponent<BlockSetCtr>();
}

void CreateCtr::CreateRow(const std::vector<engine::Vector3>& positions, int specialNum) {
    GameMain* gm = GameMain::Instance();
    std::vector<int> slots;
    for (int i = 0; i < static_cast<int>(positions.size()); ++i) slots.push_back(i);
    ReduceTo(slots, ran);
    const int n = static_cast<int>(slots.size());
    // Has to run before the loop below, since CreateBlock reads its value from ValueList at index
    // k.
    AllotBlockValue(n);

    std::vector<int> specials;
    if (!gm->GameStart) {
        // These are indices into slots, not column numbers, so a special can only fall on a block
        // that is really created.
        for (int k = 0; k < n; ++k) specials.push_back(k);
        ReduceTo(specials, specialNum);
    }
    for (int k = 0; k < n; ++k) {
        SpecialType st = SpecialType::none;
        if (std::find(specials.begin(), specials.end(), k) != specials.end()) {
            const int m = engine::Random::Range(0, 100);
            // m runs from 0 to 99, so 76 to 99 give a ball (24 in 100) and the rest a star.
            st = m > 75 ? SpecialType::ball : SpecialType::star;
            if (gm->LineNum == 4 && gm->currentWave > 1 && !gm->isBuffCreated) {
                gm->isBuffCreated = true;
                st = SpecialType::buff;
            }
        }
        CreateBlock(k, st, positions[static_cast<size_t>(slots[static_cast<size_t>(k)])],
                    gm->LineNum);
    }
}

void CreateCtr::SetUpGrid(int serial) {
    GameMain* gm = GameMain::Instance();
    engine::GameObject* container =
        gameObject()->scene()->CreateObject(std::to_string(serial), &transform());
    container->AddComponent<engine::CanvasGroup>();
    gridContainer = container;
    const engine::Rect& screen = gm->screenRect;
    // Just above the playfield's top, out of sight under the top bar: the line slides in from
    // under the bar's edge as it descends.
    float y = gm->fieldTop + stepX * 0.5f;
    // The three lines of a run's start stack downwards from the top: 3, then 2, then 1.
    if ((serial == 1 || serial == 2) && gm->GameStart)
        y -= (stepX + kGap) * static_cast<float>(3 - serial);
    container->transform().SetPosition({screen.xMin() + stepX * 0.5f, y});
    // LineTrigger follows this container's descent, and requests another line at once when it no
    // longer exists.
    gm->lastBlockSet = container;
    // A container of the same number from an earlier wave that is somehow still alive stays
    // in the scene; the register follows the newest one.
    gridDic[serial] = container;
}

void CreateCtr::CreateBlock(int x, SpecialType st, engine::Vector3 Pos, int LineNum) {
    GameMain* gm = GameMain::Instance();
    const BlockType shape = static_cast<BlockType>(gm->Get(gm->weights1));
    // Lines of the run's start use template 0 whatever shape was rolled.
    const int index = gm->GameStart ? 0 : static_cast<int>(shape);
    if (index < 0 || index >= static_cast<int>(blockTemplates.size()) ||
        !blockTemplates[static_cast<size_t>(index)] || !gridContainer) {
        engine::Log::Error("没有方块模板：" + std::to_string(index));
        return;
    }
    const Block* tmpl = blockTemplates[static_cast<size_t>(index)].get();
    engine::GameObject* go =
        gameObject()->scene()->Instantiate(tmpl->gameObject(), &gridContainer->transform());
    Block* block = go->GetComponent<Block>();
    block->_block = gm->GameStart ? BlockType::Circle : shape;
    block->_bt = BlockType2::Common;
    block->_buff = static_cast<BuffType>(engine::Random::Range(0, 3));
    go->name = go->name + "_" + std::to_string(x);
    const engine::Vector2 s = tmpl->transform().localScale();
    // The template's scale is expressed in block edges, so multiplying by stepX fits it to the
    // current screen.
    go->transform().SetLocalScale(s * stepX);
    go->transform().SetLocalPosition(Pos.xy());
    block->_st = st;

    int value = 0;
    if ((LineNum == 1 || LineNum == 2) && gm->GameStart) {
        // AllotBlockValue leaves ValueList empty during the run's start, so the line value is
        // shared evenly here: 20 over 6 columns gives 3 each, and 4 over 6 is raised from 0 to 1.
        value = std::max(gm->SumBlockValue() / gm->numberOfColumn, 1);
    } else if (x >= 0 && x < static_cast<int>(ValueList.size())) {
        value = ValueList[static_cast<size_t>(x)];
    }
    block->Count(value);
    block->SetCount(value);
    block->SetColors(blockColors, gm->SumBlockValue(), effectSerial);
    // LineTrigger subtracts the container's current y from this one to measure how far the line
    // has descended.
    vector = gridContainer->transform().position();
}

void CreateCtr::CreateBoss(engine::Vector3 Pos, int bossValue) {
    GameMain* gm = GameMain::Instance();
    const BlockType shape = gm->GetBossItem();
    const int index = static_cast<int>(shape);
    if (index < 0 || index >= static_cast<int>(blockTemplates.size()) ||
        !blockTemplates[static_cast<size_t>(index)] || !gridContainer) {
        engine::Log::Error("没有方块模板：" + std::to_string(index));
        return;
    }
    const Block* tmpl = blockTemplates[static_cast<size_t>(index)].get();
    engine::GameObject* go =
        gameObject()->scene()->Instantiate(tmpl->gameObject(), &gridContainer->transform());
    go->tag = "Boss";
    Block* block = go->GetComponent<Block>();
    block->_bt = BlockType2::Boss;
    block->_block = shape;
    go->name = go->name + "_Boss";
    const engine::Vector2 s = tmpl->transform().localScale();
    // Two block edges wide, centred over two columns that span 2 stepX + kGap, which leaves half a
    // gap spare on either side.
    go->transform().SetLocalScale(s * (2.0f * stepX));
    go->transform().SetLocalPosition(Pos.xy());
    block->_st = SpecialType::star;
    block->Count(bossValue);
    block->SetCount(bossValue);
    // The colour reference is one line value, not the boss's own. A boss of 100 against 50 keeps
    // the last colour until its count drops below 25.
    block->SetColors(blockColors, gm->SumBlockValue(), effectSerial);
}

void CreateCtr::AllotBlockValue(int BlockCount) {
    ValueList.clear();
    GameMain* gm = GameMain::Instance();
    if (gm->GameStart || BlockCount <= 0) return;
    const int S = gm->SumBlockValue();
    if (S < 2) {
        // No cut fits between 1 and S - 1: every block gets the smallest value that breaks
        // with a hit instead of a free block of 0.
        engine::Log::Warning("SumBlockValue() " + std::to_string(S) + " 太小，每个方块为1");
        ValueList.assign(static_cast<size_t>(BlockCount), 1);
        return;
    }
    // Cuts the range 0 to S at BlockCount - 1 random points and uses the distances between them as
    // values. With S = 20 and cuts 7, 3, 15, sorting gives 3, 7, 15 and the parts 3, 4, 8, 5,
    // which add up to 20.
    std::vector<int> cuts;
    int repeats = 0;  // shared by every cut of this call
    auto taken = [&cuts](int c) { return std::find(cuts.begin(), cuts.end(), c) != cuts.end(); };
    for (int i = 0; i < BlockCount - 1; ++i) {
        int c = engine::Random::Range(1, S);
        if (taken(c)) {
            ++repeats;
            // The shared budget guarantees an end when too few distinct cuts exist: S = 3 offers
            // only 1 and 2. Once it is spent, a repeated cut is kept and yields a part of 0.
            while (repeats <= BlockCount - 1) {
                c = engine::Random::Range(1, S);
                if (!taken(c)) break;
                ++repeats;
            }
        }
        cuts.push_back(c);
    }
    engine::Log::Info("<color=red>SumBlockValue() " + std::to_string(S) + "</color>");
    std::sort(cuts.begin(), cuts.end());
    int previous = 0;
    for (int c : cuts) {
        ValueList.push_back(c - previous);
        previous = c;
    }
    // The last part takes what remains, so the sum is exactly S; a single block has no cuts and
    // gets all of it.
    ValueList.push_back(S - previous);
}

engine::Vector3 CreateCtr::GetPositionFromModel(int x, int y) const {
    const float sx = GameMain::Instance()->startX;
    // Rows count downwards, so y = 3 lies at -3 stepX, while columns use the same pitch as
    // CreateLine.
    return {sx + static_cast<float>(x) * (stepX + kGap), static_cast<float>(-y) * stepX, 0.0f};
}
