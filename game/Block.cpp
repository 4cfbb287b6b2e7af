// Block: colour scale, number display, special pictures, hexagon rotation, breaking with its
// payouts, and the fail line.
#include "game/Block.h"

#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/res/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QAudioSingleton.h"
#include "game/Economy.h"
#include "game/GameMain.h"

// Controls a block from its colouring to its breaking. SetColors stores the palette and the value
// the colour scale is measured against, and Start chooses the special picture. Update then turns
// hexagons, redraws the number and calls Break once the count is used up. Break changes the totals
// in GameMain, announces them on the event bus and destroys the object, while touching the fail
// line ends the run.
BS_REGISTER_COMPONENT(Block);

namespace {
constexpr float kHexagonSpeed = 1.5f;  ///< degrees per rendered frame
}

engine::Color Block::Color() const {
    return spriteRenderer ? spriteRenderer->color : engine::Color::white();
}

void Block::Color(engine::Color c) {
    if (spriteRenderer) spriteRenderer->color = c;
}

void Block::SetColors(const std::vector<engine::Color>& colors, int num, int serial) {
    _colors = colors;
    SumBlockValue = num;
    Color(GetColorFromCount(_count, num));
    // Must follow the Color call, because the number copies its colour from the sprite renderer.
    // Without a renderer the number turns white.
    SetCountColor();
    SetEffect(serial);
    _serial = serial;
}

void Block::SetColors() {
    Color(GetColorFromCount(_count, SumBlockValue));
    SetCountColor();
}

// Picks one of five colours by the share of num that count makes up. With num 100, a count of 5
// gives colour 0, 15 gives 1, 30 gives 2, 40 gives 3, and 50 or more gives 4. A palette of fewer
// than five colours yields white, which also keeps the indexing in range.
engine::Color Block::GetColorFromCount(int count, int num) const {
    if (_colors.size() < 5) return engine::Color::white();
    const float c = static_cast<float>(count);
    const float n = static_cast<float>(num);
    if (c < n * 0.1f) return _colors[0];
    if (c < n * 0.2f) return _colors[1];
    if (c < n * 0.35f) return _colors[2];
    if (c < n * 0.5f) return _colors[3];
    return _colors[4];
}

void Block::SetCountColor() {
    if (number) number->SetColor(Color());
}

void Block::SetEffect(int serial) {
    // Serials 6, 7 and 8 share the effects of 4, 2 and 3, so serial 7 loads Effect_2. Above 8 the
    // template already held stays in place. _serial keeps the unmapped number, and Break passes
    // that one on.
    int effect = serial;
    if (serial == 6)
        effect = 4;
    else if (serial == 7)
        effect = 2;
    else if (serial == 8)
        effect = 3;
    else if (serial > 8)
        return;
    const std::string path = "Prefabs/Effects/Effect_" + std::to_string(effect);
    engine::GameObject* tmpl = engine::Resources::LoadPrefab(path);
    if (!tmpl) engine::Log::Error("没有找到特效：" + path);
    // Assigned even when loading failed: the null replaces an earlier template, and Break then
    // skips the effect.
    effectTemplate = tmpl;
}

void Block::SetCount(int count) {
    if (number) number->SetText(std::to_string(count));
}

void Block::BuffEffect(const std::string& name, engine::Transform* tf) {
    const std::string path = "Prefabs/Effects/" + name;
    engine::Log::Info(path);
    engine::GameObject* tmpl = engine::Resources::LoadPrefab(path);
    if (!tmpl || !tf || !gameObject()->scene()) {
        engine::Log::Error("没有找到特效：" + path);
        return;
    }
    engine::GameObject* aura = gameObject()->scene()->Instantiate(tmpl, tf);
    aura->transform().SetPosition(tf->position());
    aura->transform().SetRotation(0.0f);
}

// An empty result means there is no picture to show, and Start disables the image on it. A new
// special or buff type needs a case here to become visible.
std::string Block::SpecialSprite(SpecialType st, BuffType buff) {
    switch (st) {
        case SpecialType::star:
            return "UI/imgStar";
        case SpecialType::ball:
            return "UI/imgAddBall";
        case SpecialType::buff:
            switch (buff) {
                case BuffType::BuffIce:
                    return "UI/imgIce";
                case BuffType::BuffSpeed:
                    return "UI/imgSpeed";
                case BuffType::BuffFirePower:
                    return "UI/imgFirePower";
                default:
                    return "";
            }
        default:
            return "";
    }
}

std::string Block::BuffAuraName(BuffType buff) {
    switch (buff) {
        case BuffType::BuffIce:
            return "Buff_Blue";
        case BuffType::BuffSpeed:
            return "Buff_Green";
        case BuffType::BuffFirePower:
            return "Buff_Red";
        default:
            return "";
    }
}

void Block::Configure(const engine::ConfigFields& fields) {
    // References name objects of the template; each must carry the component it stands for.
    engine::ConfigureFields(*this, fields);
}

void Block::Remap(const engine::CloneMap& map) {
    engine::RemapFields(*this, map);
}

void Block::Awake() {
    engine::Vector2 s = transform().localScale();
    startScale = {s.x, s.y, 0.0f};
}

void Block::Start() {
    _RotationSpeed = kHexagonSpeed;
    if (!imgSpecial) return;
    // _st and _buff are read for the picture only here, so they must be set before Start; a later
    // change does not alter the picture or add an aura.
    const std::string sprite = SpecialSprite(_st, _buff);
    if (sprite.empty()) {
        imgSpecial->SetEnabled(false);
        return;
    }
    imgSpecial->SetEnabled(true);
    imgSpecial->SetSprite(sprite);
    if (_st == SpecialType::star || _st == SpecialType::ball) {
        if (engine::RectData* r = imgSpecial->transform().rect()) {
            r->sizeDelta = {20.0f, 20.0f};
            r->anchoredPosition = {0.0f, -25.0f};
        }
    } else if (_st == SpecialType::buff) {
        BuffEffect(BuffAuraName(_buff), &transform());
    }
}

void Block::Update() {
    engine::GameObject* go = gameObject();
    // Break only requests destruction. Without this check, an Update that still ran on the object
    // would find the count at zero and pay out again.
    if (go->isPendingDestroy()) return;
    if (_block == BlockType::Hexagon) {
        // The block spins; its first child (number and special) turns back so it stays upright.
        engine::Transform& t = transform();
        // The step is per call and not scaled by time: at 60 updates a second, 1.5 degrees each
        // makes 90 degrees a second.
        t.SetRotation(t.rotation() + _RotationSpeed);
        if (t.childCount() > 0) {
            engine::Transform* first = t.GetChild(0);
            first->SetLocalRotation(first->localRotation() - _RotationSpeed);
        }
    }
    // Tests for zero or less, so a hit that takes the count from 2 to -1 still breaks the block.
    if (_count <= 0) {
        Break();
        return;
    }
    if (go->CompareTag("Block") || go->CompareTag("Boss")) {
        // Rewritten on each Update, so on these tagged objects a text set through SetCount lasts
        // only until the next one. Buff blocks show no number.
        if (number)
            number->SetText(_st == SpecialType::buff ? std::string()
                                                     : GameMain::CountShowChange(_count));
    }
}

void Block::Break() {
    GameMain* gm = GameMain::Instance();
    QEventSingleton* bus = QEventSingleton::Instance();
    QAudioSingleton::PlayEvent(AudioName::Break);
    // What the player collects chimes over the break (a buff has its own sound as it starts).
    if (_bt == BlockType2::Boss || _st == SpecialType::star || _st == SpecialType::ball)
        QAudioSingleton::PlayEvent(AudioName::Pickup);
    // A boss is paid as a boss only: with a star special it still gives 3 stars, not 4, because
    // the switch is skipped.
    if (_bt == BlockType2::Boss) {
        engine::Runtime::Current().Vibrate();
        // The total is stored before the event runs, so a listener that reads currentStar sees the
        // new value. The other payouts keep the same order.
        gm->currentStar = Economy::Add(gm->currentStar, 3);
        bus->RunEvent(EventName::CoinsNumShow);
    } else {
        switch (_st) {
            case SpecialType::star:
                gm->currentStar = Economy::Add(gm->currentStar, 1);
                bus->RunEvent(EventName::CoinsNumShow);
                break;
            case SpecialType::ball:
                gm->maxShootBallCount = Economy::Add(gm->maxShootBallCount, 1);
                bus->RunEvent(EventName::UpdateBallCount);
                break;
            case SpecialType::buff:
                engine::Runtime::Current().Vibrate();
                // A block that breaks after the run has failed (a hit still being counted) starts
                // no buff: nothing would end it before the next run.
                if (gm->gameState == GameState::failed) {
                    engine::Log::Info("本局已结束，不开始buff");
                    break;
                }
                gm->Startbuff(_buff, 8);
                bus->RunEvent(EventName::ShowBreath, static_cast<float>(static_cast<int>(_buff)));
                break;
            default:
                break;
        }
    }
    // Comes before Destroy because the effect is given this block's transform and colours.
    if (effectTemplate) gm->OnDestroyEffect(effectTemplate.get(), &transform(), _serial, _colors);
    gameObject()->scene()->Destroy(gameObject());
}

void Block::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject() || !other->gameObject()->CompareTag("FailLine")) return;
    GameMain* gm = GameMain::Instance();
    // Several blocks may reach the line in one run; the first one fails it and the rest return
    // here.
    if (gm->isCol) return;
    gm->GameFailed();
    // Raised after GameFailed returns, so the flag ends up true even if that call changes it.
    gm->isCol = true;
}
