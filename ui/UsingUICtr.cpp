// UsingUICtr: the reward display popup.
#include "ui/UsingUICtr.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"

// Screens this one opens; the panel manager needs only their names.
class InGameUICtr;

BS_REGISTER_COMPONENT(UsingUICtr);

namespace {

/// What the display shows and puts on for one sign-in count.
struct RewardItem {
    int count;
    bool ball;             ///< a ball skin; otherwise a block skin
    int serial;            ///< skin number
    const char* sprite;    ///< picture
    const char* fallback;  ///< drawn when the picture is missing
};

constexpr RewardItem kItems[] = {
    {1, true, 1, "UI/ball1", "UI/ball1"},
    {2, false, 1, "UI/skip1", "UI/reward_skin1"},
    {4, true, 2, "UI/ball2", "UI/ball2"},
    {5, false, 2, "UI/skip2", "UI/reward_skin2"},
};

const RewardItem* FindItem(int count) {
    for (const RewardItem& item : kItems)
        if (item.count == count) return &item;
    return nullptr;
}

/// Puts the won item on for the next lines or balls, stores the choice, clears its new mark.
void UseItem(GameMain* gm, const RewardItem& item) {
    if (item.ball) {
        gm->ShowBall(item.serial);
        engine::PlayerPrefs::SetInt(SaveKeys::BallUsed, item.serial);
        gm->UnlockHide(SaveKeys::BallName(item.serial));
    } else {
        gm->ShowSkin(item.serial);
        engine::PlayerPrefs::SetInt(SaveKeys::Used, item.serial);
        gm->UnlockHide(SaveKeys::SkinName(item.serial));
        QEventSingleton::Instance()->RunEvent(EventName::UpdateSkinBtnShow);
    }
}

}  // namespace

void UsingUICtr::Init() {
    txt_item = GetGo<engine::Text>("txtItem");
    btn_play = GetGo<engine::Button>("btnPlay");
    btn_bg = GetGo<engine::Button>("imgBg");
    img_itemShow = GetGo<engine::Image>("imgItemShow");
    if (btn_play) AddEventOnBtn(btn_play.get(), [this] { OnClickPlay(); });
    if (btn_bg) AddEventOnBtn(btn_bg.get(), [this] { OnClickNext(); });
    // The corner close button does what a tap on the background does.
    if (engine::Button* close = GetGo<engine::Button>("btnClose"))
        AddEventOnBtn(close, [this] { OnClickNext(); });
}

void UsingUICtr::End() {}

void UsingUICtr::Enter() {
    QUIPanel::Enter();
    temp = GameMain::Instance()->SignInTime;
    ShowItem(true);
}

void UsingUICtr::Exit() {
    QUIPanel::Exit();
}

void UsingUICtr::ShowItem(bool resize) {
    const RewardItem* item = FindItem(temp);
    if (!item) return;  // other counts leave the display as it was
    if (img_itemShow) {
        std::string sprite = item->sprite;
        if (!engine::Sprites::Exists(sprite)) {
            engine::Log::Warning("UsingUICtr: 找不到图片 " + sprite);
            sprite = item->fallback;
        }
        img_itemShow->SetSprite(sprite);
        if (resize) {
            if (item->ball) {
                if (engine::RectData* r = img_itemShow->transform().rect())
                    r->sizeDelta = {kBallPictureSize, kBallPictureSize};
            } else {
                img_itemShow->SetNativeSize();
            }
        }
    }
    // "解锁小球" or "解锁皮肤", in the language shown.
    QLanguageText::Bind(txt_item.get(),
                        item->ball ? QLanguageKey::UsingBall : QLanguageKey::UsingSkin);
}

void UsingUICtr::OnClickPlay() {
    GameMain* gm = GameMain::Instance();
    if (const RewardItem* item = FindItem(temp)) {
        ShowItem(false);
        // The choice and the cleared new mark are stored together.
        engine::PlayerPrefs::Transaction([&] { UseItem(gm, *item); });
    }
    QUISingleton* ui = QUISingleton::Instance();
    ui->ClosePopupPanel(true);
    gm->SetGame();
    ui->OpenPanel<InGameUICtr>(ePanelType::Window);
    gm->StartGame();
    engine::Log::Info("StartGame");
}

void UsingUICtr::OnClickNext() {
    QUISingleton::Instance()->ClosePopupPanel(true);
}
