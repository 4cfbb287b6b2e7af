// CreateCtr: the line generator. Its scene object is the parent of every line container;
// each request makes the next line of the wave with its blocks, specials and values, and
// every twelfth line a boss line.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/MonoSingleton.h"
#include "game/Block.h"
#include "game/GameTypes.h"

class CreateCtr : public MonoSingleton<CreateCtr> {
    BS_COMPONENT(CreateCtr)
public:
    CreateCtr() = default;
    CreateCtr(const CreateCtr& o) = default;

    float stepX = 0.0f;                                      ///< block edge, from GameMain
    engine::Ref<engine::GameObject> gridContainer;           ///< container of the newest line
    std::map<int, engine::Ref<engine::GameObject>> gridDic;  ///< live containers by line number
    std::vector<engine::Ref<engine::GameObject>> blocks;     ///< unused
    std::vector<engine::Ref<Block>> blockTemplates;  ///< by BlockType: Cube, Circle, Hexagon
    std::vector<engine::Color> blockColors;          ///< colour list of the current skin
    int colorStep = 10;                              ///< unused
    engine::Vector3 vector;      ///< world position of the newest block's container at creation
    int ran = 0;                 ///< blocks wanted in the line (or row) being generated
    int effectSerial = 0;        ///< current skin number
    int ballSkinSerial = 0;      ///< current ball skin number
    std::vector<int> ValueList;  ///< values of the line's (or row's) blocks in slot order

    /// Copies stepX from GameMain and selects the saved skin and ball skin.
    void Init();
    /// Makes the next line of the wave (nothing while GameMain.isCreateGrid is false).
    void CreateLine();
    /// Creates the container of line `serial`, places it and registers it.
    void SetUpGrid(int serial);
    /// Creates the block of slot `x` at local position `Pos` in the current container.
    void CreateBlock(int x, SpecialType st, engine::Vector3 Pos, int LineNum);
    /// Creates the 2 x 2 boss block at local position `Pos` with value `bossValue`.
    void CreateBoss(engine::Vector3 Pos, int bossValue);
    /// Splits GameMain.SumBlockValue() into `BlockCount` parts in ValueList.
    void AllotBlockValue(int BlockCount);
    engine::Vector3 GetPositionFromModel(int x, int y) const;

    void Configure(const engine::ConfigFields& fields) override;
    void Awake() override;
    void OnDestroy() override;

private:
    /// Keeps `count` uniformly chosen entries of `items`, in their order.
    static void ReduceTo(std::vector<int>& items, int count);
    /// Creates the blocks of one row: keeps at most `ran` of `positions` (in column order),
    /// splits the value among them and gives up to `specialNum` of them a special.
    void CreateRow(const std::vector<engine::Vector3>& positions, int specialNum);
};
