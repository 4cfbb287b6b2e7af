// Block: a numbered obstacle in a line container. Balls lower its count; at zero it breaks,
// pays what it carries and plays the break effect of its skin. Its colour shows how much of
// its line's value it still holds.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/GameTypes.h"

namespace engine {
class SpriteRenderer;
class Text;
class Image;
class Collider;
}  // namespace engine

class Block : public engine::Component {
    BS_COMPONENT(Block)
public:
    Block() = default;
    Block(const Block&) = default;

    engine::Ref<engine::SpriteRenderer> spriteRenderer;  ///< the picture; its colour is Color()
    float _RotationSpeed = 0.0f;                         ///< degrees per frame for hexagons
    engine::Ref<engine::Text> number;                    ///< the shown number
    engine::Ref<engine::Image> imgSpecial;               ///< the special piece's picture
    engine::Vector3 startScale;                          ///< local scale at creation
    int _count = 0;                                      ///< remaining value (Count)
    int SumBlockValue = 0;  ///< the line value at creation: the reference of the colour scale
    SpecialType _st = SpecialType::none;
    BlockType2 _bt = BlockType2::Common;
    BuffType _buff = BuffType::none;
    BlockType _block = BlockType::Cube;
    engine::Ref<engine::GameObject> effectTemplate;  ///< the break effect of the skin
    std::vector<engine::Color> _colors;              ///< the skin's colour list
    int _serial = 0;                                 ///< the skin number

    /// The fields a block template configures (Fields.h); the others are set when the line
    /// generator makes the block.
    template <class F>
    static void Fields(F&& field) {
        field("spriteRenderer", &Block::spriteRenderer);
        field("_RotationSpeed", &Block::_RotationSpeed);
        field("number", &Block::number);
        field("imgSpecial", &Block::imgSpecial);
    }

    int Count() const { return _count; }
    void Count(int value) { _count = value; }
    /// The picture's colour (white without a picture).
    engine::Color Color() const;
    void Color(engine::Color c);

    /// First colouring: keeps the skin's list and the line value, colours picture and
    /// number, and chooses the break effect of skin `serial`.
    void SetColors(const std::vector<engine::Color>& colors, int num, int serial);
    /// Recolouring after a hit, from the current count.
    void SetColors();
    /// Entry 0 to 4 of the skin's list by count / num (< 0.1, 0.2, 0.35, 0.5, or more).
    /// White when the list is too short.
    engine::Color GetColorFromCount(int count, int num) const;
    /// The number takes the block's colour.
    void SetCountColor();
    /// "Prefabs/Effects/Effect_" + serial for skins 0 to 5; skins 6, 7, 8 reuse 4, 2, 3.
    void SetEffect(int serial);
    /// Shows `count` as decimal text.
    void SetCount(int count);
    /// A copy of "Prefabs/Effects/" + name at `tf`, as its child (it moves with the block).
    void BuffEffect(const std::string& name, engine::Transform* tf);

    /// The picture's resource path of a special piece ("" for none).
    static std::string SpecialSprite(SpecialType st, BuffType buff);
    /// The aura's effect name of a buff ("Buff_Blue"...; "" for none).
    static std::string BuffAuraName(BuffType buff);

    void Configure(const engine::ConfigFields& fields) override;
    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    /// Pays what the block carries and plays its break effect, then destroys it.
    void Break();
};
