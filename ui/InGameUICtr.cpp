// InGameUICtr: the in-run display (window).
#include "ui/InGameUICtr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QAudioSingleton.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"

// Screens this one opens; the panel manager needs only their names.
class PauseUICtr;

using engine::Vector2;

// Shows a run's counters, its fail line, the buff banner and a blinking buff icon. Init finds the
// widgets and subscribes the handlers to the event bus, so it must come before Enter, which
// refreshes the counters and then announces that the display is up. The counters are read from
// GameMain, not from the events. The banner and the icon each pair a tween with a named routine
// that waits and then resets the widget, so a new showing has to stop what the last one left
// running.
BS_REGISTER_COMPONENT(InGameUICtr);

namespace {
struct BuffLook {
    // Sprite path of the banner picture.
    const char* banner;
    const std::string& label;  ///< the banner's words, a text key
};
// Indexed by the buff number that ShowBuffTime receives, so the order of the rows matters: 0 is
// ice, 1 speed, 2 fire.
const BuffLook kBuffLooks[3] = {
    {"UI/imgIceTime", QLanguageKey::BuffIce},
    {"UI/imgSpeedTime", QLanguageKey::BuffSpeed},
    {"UI/imgFireTime", QLanguageKey::BuffFirePower},
};
}  // namespace

// Finds the shortest decimal text that reads back as the same float, trying one significant digit
// first. 2.0 gives "2" at once; 1.5 fails with one digit, because "2" is a different value, and
// stops at "1.5". Nine digits are enough for every finite float, which is why the loop ends there.
std::string InGameUICtr::ShortFloat(float v) {
    char buf[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

// The number becomes part of a sprite name, so it must carry no trailing zeros: 1.0 gives
// "UI/BLN_1", not "UI/BLN_1.000000".
std::string InGameUICtr::BreathSprite(float serial) {
    return "UI/BLN_" + ShortFloat(serial);
}

void InGameUICtr::Init() {
    txt_StarCount = GetGo<engine::Text>("txtStar");
    txt_Score = GetGo<engine::Text>("txtScore");
    txt_BallCount = GetGo<engine::Text>("txtBallCount");
    btn_Pause = GetGo<engine::Button>("btnStop");
    btn_StopBG = GetGo<engine::Button>("btnStopBG");
    img_DeadLine = GetGo<engine::Image>("imgFailLine");
    img_BuffTime = GetGo<engine::Image>("imgBuffTime");
    img_Breath = GetGo<engine::Image>("imgBreath");
    img_People = GetGo<engine::Image>("imgPeople");
    txt_BuffName = GetGo<engine::Text>("txtBuffName");

    QEventSingleton* bus = QEventSingleton::Instance();
    bus->AddEvent(EventName::CoinsNumShow, this, &InGameUICtr::CoinsNumShow);
    bus->AddEvent(EventName::ScoreNumShow, this, &InGameUICtr::ScoreNumShow);
    bus->AddEvent(EventName::BeforeDead, this, &InGameUICtr::BeforeDead);
    bus->AddEvent(EventName::UpdateBallCount, this, &InGameUICtr::UpdateBallCount);
    bus->AddEvent(EventName::StopDeadBreath, this, &InGameUICtr::StopDeadBreath);
    bus->AddEvent(EventName::ShowBuffTime, this, &InGameUICtr::ShowBuffTime);
    bus->AddEvent(EventName::ShowBreath, this, &InGameUICtr::ShowBreath);
    bus->AddEvent(EventName::ShowStopBg, this, &InGameUICtr::ShowStopBg);

    // A widget that the panel lacks is skipped here and in the handlers, so the rest of the
    // display still works.
    if (btn_Pause) AddEventOnBtn(btn_Pause.get(), [this] { OnClickPause(); });
    if (btn_StopBG) AddEventOnBtn(btn_StopBG.get(), [this] { OnClickStopGame(); });

    // Puts the line at the height of GameMain's bottomLimit, so GameMain must exist by the time
    // Init runs.
    if (img_DeadLine)
        img_DeadLine->transform().SetPosition({0.0f, GameMain::Instance()->bottomLimit.y});
    if (img_BuffTime) {
        img_BuffTime->transform().SetLocalPosition({kBannerStartX, 0.0f});
        img_BuffTime->SetEnabled(!img_BuffTime->sprite.empty());
    }
}

void InGameUICtr::End() {}

void InGameUICtr::Enter() {
    QUIPanel::Enter();
    // The handlers are called directly because the totals may have changed with no event reaching
    // this display; each one rereads its value from GameMain.
    CoinsNumShow();
    ScoreNumShow();
    UpdateBallCount();
    if (img_DeadLine) img_DeadLine->SetEnabled(false);
    if (img_Breath) img_Breath->SetEnabled(false);
    // The launcher ("imgPeople/Send", BatteryCtr) re-arms: input on, muzzle up, firing.
    QEventSingleton::Instance()->RunEvent(EventName::InGameEntered);
}

void InGameUICtr::Exit() {
    QUIPanel::Exit();
}

// --- event handlers ---------------------------------------------------------------------

void InGameUICtr::CoinsNumShow() {
    if (txt_StarCount) txt_StarCount->SetText(std::to_string(GameMain::Instance()->currentStar));
}

void InGameUICtr::ScoreNumShow() {
    if (txt_Score) txt_Score->SetText(std::to_string(GameMain::Instance()->currentScore));
}

void InGameUICtr::UpdateBallCount() {
    if (txt_BallCount)
        txt_BallCount->SetText(std::to_string(GameMain::Instance()->maxShootBallCount));
}

void InGameUICtr::BeforeDead() {
    if (!img_DeadLine) return;
    img_DeadLine->SetEnabled(true);
    // Raised on every physics step while a line is low: each fade takes over from the last
    // one where it stands, instead of piling up fifty fades a second.
    _deadLineTween.Kill();
    _deadLineTween = engine::DOFade(*img_DeadLine, 0.5f, 1.0f);
}

void InGameUICtr::StopDeadBreath() {
    if (!img_DeadLine) return;
    img_DeadLine->SetEnabled(false);
    // The image is hidden at once, so this fade is not seen. It takes the alpha back to zero, so
    // that a later BeforeDead fades in from transparent, or from wherever this fade has got to.
    _deadLineTween.Kill();
    _deadLineTween = engine::DOFade(*img_DeadLine, 0.0f, 1.0f);
}

void InGameUICtr::ShowBuffTime(float i) {
    engine::Log::Info("ShowBuffImg " + ShortFloat(i));
    QAudioSingleton::PlayEvent(AudioName::Buff);
    // The last banner's routine may still be waiting; left alone, it would wake during the new
    // slide, clear the sprite and move the banner back to its start.
    StopRoutine("ImgBuffTimeMove");
    if (!img_BuffTime) return;
    // Every banner starts from off screen and crosses the whole screen, whatever the last
    // one was doing: still under way, or cut short when the display closed (a pause) while
    // its slide went on without the routine that puts it back.
    _bannerSlide.Kill();
    img_BuffTime->transform().SetLocalPosition({kBannerStartX, 0.0f});
    // Tested against exact values before the cast, so the table is never read out of range.
    // Another number keeps the current sprite and words; after a finished banner the sprite is
    // empty, and the image stays hidden.
    if (i == 0.0f || i == 1.0f || i == 2.0f) {
        const BuffLook& look = kBuffLooks[static_cast<int>(i)];
        img_BuffTime->SetSprite(look.banner);
        QLanguageText::Bind(txt_BuffName.get(), look.label);
    }
    // Comes after the sprite is set, since the native size is taken from the current picture.
    img_BuffTime->SetNativeSize();
    // Without a picture the image would draw a plain rectangle; it slides invisibly instead.
    img_BuffTime->SetEnabled(!img_BuffTime->sprite.empty());
    if (txt_BuffName) txt_BuffName->SetEnabled(!img_BuffTime->sprite.empty());
    StartRoutine("ImgBuffTimeMove", ImgBuffTimeMove());
}

// Both moves are relative, each shifting the banner by minus kBannerStartX. From the start
// position the first brings it to x = 0 in 0.5 s, it rests there for 1 s, and the second carries
// it out to the far side in 0.2 s.
engine::Routine InGameUICtr::ImgBuffTimeMove() {
    engine::Transform& banner = img_BuffTime->transform();
    engine::Sequence s = engine::MakeSequence();
    // Keeps a handle to the slide so that ShowBuffTime can kill it; stopping the routine does not
    // stop the tween.
    _bannerSlide = s;
    s.Append(engine::DOLocalMove(banner, {-kBannerStartX, 0.0f}, 0.5f)
                 .SetRelative()
                 .SetEase(engine::Ease::Linear))
        .AppendInterval(1.0f)
        .Append(engine::DOLocalMove(banner, {-kBannerStartX, 0.0f}, 0.2f).SetRelative());
    // The slide takes 0.5 + 1.0 + 0.2 = 1.7 s, so this wait outlasts it by 0.8 s and the reset
    // happens off screen.
    co_await engine::WaitForSeconds{2.5f};
    // The image may have gone during the wait, so it is tested again before use.
    if (!img_BuffTime) co_return;
    img_BuffTime->SetSprite("");
    img_BuffTime->SetEnabled(false);
    if (txt_BuffName) txt_BuffName->SetEnabled(false);
    img_BuffTime->transform().SetLocalPosition({kBannerStartX, 0.0f});
}

void InGameUICtr::ShowBreath(float serial) {
    // Ends the earlier icon's wait, which would otherwise hide the new icon too early.
    StopRoutine("EBreath");
    if (!img_Breath) return;
    // An interrupted blink can leave the icon partly transparent; white restores full alpha for
    // the next fade to start from.
    img_Breath->SetColor(engine::Color::white());
    img_Breath->SetSprite(BreathSprite(serial));
    img_Breath->SetColor(engine::Color::white());
    img_Breath->SetEnabled(true);
    StartRoutine("EBreath", EBreath(8));
}

void InGameUICtr::ShowBreath2(float serial) {
    if (!img_Breath) return;
    img_Breath->SetSprite(BreathSprite(serial));
    img_Breath->SetEnabled(true);
    // Blinks for 10 seconds rather than the 8 of ShowBreath, the same number that OnClickStopGame
    // hands to Startbuff.
    StartRoutine("EBreath", EBreath(10));
}

engine::Routine InGameUICtr::EBreath(int buffTime) {
    // One blink at a time: an endless fade left behind would keep fighting the next one.
    _breathTween.Kill();
    // One second out and one second back make a blink of two seconds, so a wait of 8 holds four.
    // The loop count of -1 never finishes by itself, which is why the handle is kept and killed
    // after the wait.
    _breathTween = engine::DOFade(*img_Breath, 0.0f, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
    co_await engine::WaitForSeconds{static_cast<float>(buffTime)};
    engine::Log::Info(std::to_string(buffTime));
    _breathTween.Kill();
    if (!img_Breath) co_return;
    img_Breath->SetColor(engine::Color::white());
    img_Breath->SetEnabled(false);
}

// --- buttons ----------------------------------------------------------------------------

void InGameUICtr::OnClickPause() {
    // Time and isReady are both changed before the popup opens; BrowserPage::RunPlaying reads
    // them, so the run already counts as not playing.
    engine::Time::SetTimeScale(0.0f);
    GameMain::Instance()->isReady = false;
    QUISingleton::Instance()->OpenPanel<PauseUICtr>(ePanelType::Popup);
}

// Holds the run behind the full cover button until the player clicks it; OnClickStopGame undoes
// all three changes.
void InGameUICtr::ShowStopBg() {
    if (btn_StopBG) btn_StopBG->gameObject()->SetActive(true);
    GameMain::Instance()->isReady = false;
    engine::Time::SetTimeScale(0.0f);
}

void InGameUICtr::OnClickStopGame() {
    if (btn_StopBG) btn_StopBG->gameObject()->SetActive(false);
    GameMain::Instance()->isReady = true;
    engine::Time::SetTimeScale(1.0f);
    // One draw picks both the buff and its icon, so the two agree: a 1 starts BuffType 1 and shows
    // "UI/BLN_1".
    int bt = engine::Random::Range(0, 3);
    GameMain::Instance()->Startbuff(static_cast<BuffType>(bt), 10);
    ShowBreath2(static_cast<float>(bt));
}
