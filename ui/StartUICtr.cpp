// StartUICtr: the start menu (window).
#include "ui/StartUICtr.h"

#include <string>

#include "engine/core/FieldIO.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/audio/QGameSetupSingleton.h"
#include "framework/data/QLanguageSingleton.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "services/GameDataAnalysis.h"

// Screens this one opens; the panel manager needs only their names.
class InGameUICtr;
class ShopUICtr;
class SignInUICtr;
class SkinUICtr;
class UpgradeUICtr;

BS_REGISTER_COMPONENT(StartUICtr);

// Fields lists only shiftY, so that is the one member of this class a configuration can change.
void StartUICtr::Configure(const engine::ConfigFields& fields) {
    engine::ConfigureFields(*this, fields);
}

namespace {
// Gap between list items and the height the list hangs below the settings button.
constexpr float kListTop = -50.0f;
constexpr float kListGap = 39.0f;

}  // namespace

// Widgets are looked up by name first, then each one found gets its click handler. A missing
// widget stays null and merely loses its function, which is why later methods test these refs
// before use.
void StartUICtr::Init() {
    txt_Count = GetGo<engine::Text>("txtStar");
    txt_Score = GetGo<engine::Text>("txtRecord");
    btn_Skin = GetGo<engine::Button>("btnSkin");
    btn_AddStar = GetGo<engine::Button>("btnAddStar");
    btn_Set = GetGo<engine::Button>("btnSet");
    btn_Upgrade = GetGo<engine::Button>("btnUpgrade");
    btn_Sound = GetGo<engine::Button>("btnSound");
    // The toggle needs two components from the same named object: the Button for clicks and the
    // Image whose sprite shows the state.
    img_Sound = GetGo<engine::Image>("btnSound");
    btn_Music = GetGo<engine::Button>("btnMusic");
    img_Music = GetGo<engine::Image>("btnMusic");
    btn_SignIn = GetGo<engine::Button>("btnSignIn");
    btn_Lang = GetGo<engine::Button>("btnLanguage");
    txt_Lang = GetGo<engine::Text>("txtLanguage");
    img_SetBg = GetGo<engine::Image>("imgSetBg");
    img_point = GetGo<engine::Image>("imgPoint");

    if (btn_Skin) AddEventOnBtn(btn_Skin.get(), [this] { OnClickSkinButton(); });
    if (btn_AddStar) AddEventOnBtn(btn_AddStar.get(), [this] { OnClickBuyButton(); });
    if (btn_Set) AddEventOnBtn(btn_Set.get(), [this] { OnClickSetButton(); });
    if (btn_Upgrade) AddEventOnBtn(btn_Upgrade.get(), [this] { OnClickUpgradeButton(); });
    if (btn_Sound) AddEventOnBtn(btn_Sound.get(), [this] { OnClickSound(); });
    if (btn_Music) AddEventOnBtn(btn_Music.get(), [this] { OnClickMusic(); });
    if (btn_SignIn) AddEventOnBtn(btn_SignIn.get(), [this] { OnClickSignIn(); });
    if (btn_Lang) AddEventOnBtn(btn_Lang.get(), [this] { OnClickLanguage(); });
    // The bottom bar's shop button leads to the same shop as the "+" beside the stars.
    if (auto* shop = GetGo<engine::Button>("btnShop"))
        AddEventOnBtn(shop, [this] { OnClickBuyButton(); });
    if (auto* start = GetGo<engine::Button>("btnStart"))
        AddEventOnBtn(start, [this] { SlideStart(); });

    // Must come after btn_Set has been looked up, since the list items are collected from its
    // children.
    SetBtnInit();
    // Hidden until ShowPoint, run by Enter, has read the list of unseen unlocks.
    if (img_point) img_point->gameObject()->SetActive(false);
}

void StartUICtr::End() {}

// Refreshes everything that may have changed while another screen was open. The toggle sprites are
// set directly rather than through ShowSoundButton and ShowMusicButton, so entering the menu
// neither writes the preferences nor touches the audio setup.
void StartUICtr::Enter() {
    QUIPanel::Enter();
    ScoreNumShow();
    StarNumShow();
    ShowPoint();
    if (img_Sound && GameMain::Instance())
        img_Sound->SetSprite(GameMain::Instance()->isOn_Sound ? kSoundOnSprite : kSoundOffSprite);
    if (img_Music && GameMain::Instance())
        img_Music->SetSprite(GameMain::Instance()->isOn_Music ? kMusicOnSprite : kMusicOffSprite);
    ShowLanguageButton();
}

void StartUICtr::Exit() {
    // Runs only for a move still under way; a settled list keeps its state, open or closed, over
    // the exit.
    if (moving_) FinishMoveAtOnce();
    QUIPanel::Exit();
}

// Reads the stored record at each call, whereas the star balance comes from the live GameMain
// object.
void StartUICtr::ScoreNumShow() {
    if (txt_Score) txt_Score->SetText(std::to_string(engine::PlayerPrefs::GetInt(SaveKeys::Score)));
}

void StartUICtr::StarNumShow() {
    GameMain* game = GameMain::Instance();
    if (txt_Count && game) txt_Count->SetText(GameMain::CountShowChange(game->star));
}

void StartUICtr::ShowPoint() {
    GameMain* game = GameMain::Instance();
    if (!game) return;
    const std::vector<std::string> list = game->LoadPointList();
    engine::Log::Info("红点数量：" + std::to_string(list.size()));
    if (img_point) img_point->gameObject()->SetActive(!list.empty());
}

void StartUICtr::OnClickSkinButton() {
    QUISingleton::Instance()->OpenPanel<SkinUICtr>(ePanelType::Window);
}

// Serves both the "+" beside the stars and the bottom bar's shop button, so analytics counts the
// two under one label.
void StartUICtr::OnClickBuyButton() {
    if (GameDataAnalysis* analysis = GameDataAnalysis::Instance())
        analysis->OnclickBtn("首页商店按钮");
    QUISingleton::Instance()->OpenPanel<ShopUICtr>(ePanelType::Popup);
}

void StartUICtr::OnClickUpgradeButton() {
    QUISingleton::Instance()->OpenPanel<UpgradeUICtr>(ePanelType::Window);
}

void StartUICtr::OnClickSignIn() {
    QUISingleton::Instance()->OpenPanel<SignInUICtr>(ePanelType::Popup);
}

void StartUICtr::OnClickSound() {
    GameMain* game = GameMain::Instance();
    if (!game) return;
    // The flag is flipped first because ShowSoundButton takes the new state from GameMain and
    // passes it on to the sprite, the audio setup and the preferences.
    game->isOn_Sound = !game->isOn_Sound;
    ShowSoundButton();
}

void StartUICtr::ShowSoundButton() {
    GameMain* game = GameMain::Instance();
    if (!game) return;
    QGameSetupSingleton* setup = QGameSetupSingleton::Instance();
    const bool on = game->isOn_Sound;
    engine::Log::Info(on ? "yes" : "no");
    if (img_Sound) img_Sound->SetSprite(on ? kSoundOnSprite : kSoundOffSprite);
    // The flag has to be set before UpdateMusicSet is called, so that the update works with the
    // new value.
    setup->_effect = on;
    setup->UpdateMusicSet();
    engine::PlayerPrefs::SetInt(SaveKeys::IsOnSound, on ? 0 : 1);
}

void StartUICtr::OnClickMusic() {
    GameMain* game = GameMain::Instance();
    if (!game) return;
    game->isOn_Music = !game->isOn_Music;
    ShowMusicButton();
}

void StartUICtr::ShowMusicButton() {
    GameMain* game = GameMain::Instance();
    if (!game) return;
    const bool on = game->isOn_Music;
    if (img_Music) img_Music->SetSprite(on ? kMusicOnSprite : kMusicOffSprite);
    QGameSetupSingleton::Instance()->SoundMusic(on);
    engine::PlayerPrefs::SetInt(SaveKeys::IsOnMusic, on ? 0 : 1);
}

void StartUICtr::OnClickLanguage() {
    QLanguageSingleton* lang = QLanguageSingleton::Instance();
    // Every bound text on screen changes with it; the numbers are written again in the
    // new language's form.
    lang->ChangeLanguageType(lang->NextLanguage());
    ShowLanguageButton();
    // Only the star text needs rewriting here: the best score is plain digits from std::to_string,
    // whatever the language.
    StarNumShow();
}

void StartUICtr::ShowLanguageButton() {
    if (!txt_Lang) return;
    const QLanguageInfo* current = QLanguageSingleton::Instance()->Current();
    if (current) txt_Lang->SetText(current->label);
}

void StartUICtr::SlideStart() {
    // The area is a button, so a release elsewhere after a slide off it never gets here; a
    // call outside the release frame (a replayed click) must not start a second run.
    if (!engine::Input::GetMouseButtonUp(0)) return;
    StartGame();
}

// Without a GameMain nothing happens and the menu stays. Otherwise the in-game panel is requested
// between SetGame and StartGame; keep that order.
void StartUICtr::StartGame() {
    GameMain* game = GameMain::Instance();
    if (!game) return;
    game->SetGame();
    if (GameDataAnalysis* analysis = GameDataAnalysis::Instance()) analysis->pageBegin("开始游戏");
    QUISingleton::Instance()->OpenPanel<InGameUICtr>(ePanelType::Window);
    game->StartGame();
    engine::Log::Info("StartGame");
}

void StartUICtr::SetState(engine::GameObject* go, int state) {
    if (!go) return;
    if (state == 0)
        go->SetActive(!go->activeSelf());
    else
        go->SetActive(state == 1);
}

void StartUICtr::SetBtnInit() {
    // Clearing first keeps a repeated call from listing the same children twice.
    child.clear();
    if (!btn_Set) return;
    for (engine::Transform* t : btn_Set->transform().children()) {
        child.emplace_back(t->gameObject());
        // Items start inactive, which marks the list as folded: OnClickSetButton reads the active
        // state of the first item to choose the direction.
        t->gameObject()->SetActive(false);
    }
}

void StartUICtr::ChildListState(engine::GameObject* /*item*/, int isShow) {
    if (child.empty()) return;
    engine::GameObject* first = child.front().get();
    // Read once before the loop, because the loop changes the first item itself. With the first
    // item on and the second off, mode 2 switches both off.
    const bool firstActive = first && first->activeSelf();
    for (auto& item : child) {
        if (isShow == 1)
            SetState(item.get(), 1);
        else if (isShow == 0)
            SetState(item.get(), 2);
        else if (isShow == 2)
            SetState(item.get(), firstActive ? 2 : 1);
    }
}

void StartUICtr::OnClickSetButton() {
    // Runs before the lock is tested, so even a refused click refreshes the sound sprite and
    // stores the state again.
    ShowSoundButton();
    if (!isCanClick) {
        engine::Log::Info("点击过快");
        return;
    }
    // Tested before the lock is taken; returning after that point would leave the button refusing
    // every later click.
    if (child.empty() || !child.front()) {
        engine::Log::Warning("设置列表没有子物体");
        return;
    }
    // Taken before the move starts, because the routines started by MoveToTarget are what release
    // it.
    isCanClick = false;
    if (child.front()->activeSelf()) {
        engine::Log::Info("收回");
        MoveToTarget(nullptr, false);
    } else {
        engine::Log::Info("展开");
        MoveToTarget(nullptr, true);
    }
}

// Builds allObj and allPos as parallel lists, entry k of one belonging to entry k of the other,
// then starts the routines that carry the items. Both lists stay filled after the move so that
// FinishMoveAtOnce can use them.
void StartUICtr::MoveToTarget(engine::GameObject* /*item*/, bool isDown) {
    allObj.clear();
    allPos.clear();
    for (size_t i = 0; i < child.size(); ++i) {
        engine::GameObject* item = child[i].get();
        if (!item) continue;
        if (isDown) {
            // Flips the item, so a hidden one appears and is carried, while one that was already
            // showing goes off and is left out.
            SetState(item, 0);
            if (!item->activeSelf()) continue;
            const float h = item->transform().RectSize().y;
            allObj.emplace_back(item);
            // Targets go downwards from kListTop by the item's own height plus the gap. With a
            // height of 100, items 0, 1 and 2 get -150, -289 and -428. The index counts skipped
            // children too, so their rows stay empty.
            allPos.push_back(kListTop - h - static_cast<float>(i) * (h + kListGap));
        } else {
            allObj.emplace_back(item);
            // Folding sends every item to the same height; they stay active here, as they must be
            // seen to move.
            allPos.push_back(kListTop);
        }
    }
    // Set before the routine starts, so that Wait can clear it again when there is nothing to
    // carry.
    moving_ = true;
    movingDown_ = isDown;
    StartRoutine("SetObjectsPosition", SetObjectsPosition(isDown));
}

engine::Routine StartUICtr::SetObjectsPosition(bool isDown) {
    // A private copy, so clearing allObj for another move cannot change which items this routine
    // switches off.
    const std::vector<engine::Ref<engine::GameObject>> objs = allObj;
    StartRoutine("Wait", Wait(isDown));
    while (IsRoutineRunning("Wait")) co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    if (!isDown)
        for (const auto& item : objs) SetState(item.get(), 2);
}

// Starts one mover per entry, and they run side by side. Only the mover of the last entry is told
// to release the click lock. With items of equal height starting level, that one has the longest
// way: from -50 at 15 per frame, a target of -150 takes 7 steps and -289 takes 16.
engine::Routine StartUICtr::Wait(bool isDown) {
    for (size_t k = 0; k < allObj.size() && k < allPos.size(); ++k) {
        const bool last = k + 1 == allObj.size();
        if (isDown)
            StartRoutine("GoToPointDownItem",
                         GoToPointDownItem(allObj[k], allPos[k], isDown, last));
        else
            StartRoutine("GoToPointUpItem", GoToPointUpItem(allObj[k], allPos[k], isDown, last));
    }
    if (allObj.empty()) {
        // Nothing to carry (every item was switched off): nobody else frees the lock.
        isCanClick = true;
        moving_ = false;
    }
    // This suspension keeps "Wait" running for a frame, and it is also what makes the function a
    // coroutine at all.
    co_await engine::NextFrame{};
}

// The ref and target are taken by value and live in the coroutine's frame, so they survive later
// changes to allObj and allPos.
engine::Routine StartUICtr::GoToPointDownItem(engine::Ref<engine::GameObject> currentObj,
                                              float target, bool /*isDown*/, bool isFinish) {
    if (!currentObj) co_return;
    const engine::Vector2 start = currentObj->transform().localPosition();
    float y = start.y;
    // Needs a positive shiftY; with zero or less, y never reaches the target and the lock is never
    // released.
    while (y > target) {
        y -= shiftY;
        // The item may have gone while the coroutine was suspended, so the ref is tested again
        // after each resume.
        if (!currentObj) co_return;
        currentObj->transform().SetLocalPosition({start.x, y});
        co_await engine::NextFrame{};
    }
    if (!currentObj) co_return;
    // Removes the overshoot of the last step: from -50 to -150 at 15 per frame the loop ends at
    // -155, and this puts the item on -150.
    currentObj->transform().SetLocalPosition({currentObj->transform().localPosition().x, target});
    co_await engine::NextFrame{};
    if (isFinish) {
        isCanClick = true;
        moving_ = false;
    }
}

// Mirror of GoToPointDownItem with y rising: from -289 to -50 at 15 per frame, 16 steps end at -49
// and the final assignment sets -50.
engine::Routine StartUICtr::GoToPointUpItem(engine::Ref<engine::GameObject> currentObj,
                                            float target, bool /*isDown*/, bool isFinish) {
    if (!currentObj) co_return;
    const engine::Vector2 start = currentObj->transform().localPosition();
    float y = start.y;
    while (y < target) {
        y += shiftY;
        if (!currentObj) co_return;
        currentObj->transform().SetLocalPosition({start.x, y});
        co_await engine::NextFrame{};
    }
    if (!currentObj) co_return;
    currentObj->transform().SetLocalPosition({currentObj->transform().localPosition().x, target});
    co_await engine::NextFrame{};
    if (isFinish) {
        isCanClick = true;
        moving_ = false;
        engine::Log::Info("finish");
    }
}

// Works from the lists MoveToTarget left behind. An interrupted unfolding ends with the items in
// place and active; an interrupted folding also switches them off, so the next click on the
// settings button unfolds them.
void StartUICtr::FinishMoveAtOnce() {
    for (size_t k = 0; k < allObj.size() && k < allPos.size(); ++k) {
        engine::GameObject* item = allObj[k].get();
        if (!item) continue;
        item->transform().SetLocalPosition({item->transform().localPosition().x, allPos[k]});
        if (!movingDown_) SetState(item, 2);
    }
    isCanClick = true;
    moving_ = false;
}
