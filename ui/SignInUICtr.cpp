// SignInUICtr: the daily sign-in popup.
#include "ui/SignInUICtr.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/ui/ButtonLook.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "services/NetTime.h"
#include "ui/UsingUICtr.h"

BS_REGISTER_COMPONENT(SignInUICtr);

namespace {

void AddStars(GameMain* gm, int stars) {
    gm->star += stars;
    engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, gm->star);
}

}  // namespace

bool SignInUICtr::ShowsRewardDisplay(int count) {
    return count == 1 || count == 2 || count == 4 || count == 5;
}

void SignInUICtr::Init() {
    btn_SignIn = GetGo<engine::Button>("btnSignIn");
    signInLook_ = CaptureLook(btn_SignIn.get());
    btn_Bg = GetGo<engine::Button>("imgBg");
    if (btn_SignIn) AddEventOnBtn(btn_SignIn.get(), [this] { OnClickSignIn(); });
    if (btn_Bg) AddEventOnBtn(btn_Bg.get(), [this] { OnClickNext(); });
    // The corner close button does what a tap on the background does.
    if (engine::Button* close = GetGo<engine::Button>("btnClose"))
        AddEventOnBtn(close, [this] { OnClickNext(); });
    imgsList.clear();
    for (int day = 1; day <= kDays; ++day)
        imgsList.emplace_back(GetGo<engine::Image>("imgAlready" + std::to_string(day)));
}

void SignInUICtr::End() {}

void SignInUICtr::Enter() {
    GameMain* gm = GameMain::Instance();
    engine::Log::Info(std::string("是否第一次签到：") +
                      (gm->IsFirstSignInThisDay() ? "True" : "False"));
    ShowInteractable(btn_SignIn.get(), gm->IsFirstSignInThisDay(), signInLook_);
    ShowImg();
    QUIPanel::Enter();
}

void SignInUICtr::Exit() {
    QUIPanel::Exit();
}

void SignInUICtr::ShowImg() {
    const int count = GameMain::Instance()->SignInTime;
    engine::Log::Info("签到次数：" + std::to_string(count));
    const int shown = std::min(count, static_cast<int>(imgsList.size()));
    for (int i = 0; i < shown; ++i) {
        ShowImg(i);
        if (engine::Image* img = imgsList[static_cast<size_t>(i)].get())
            engine::Log::Info("name:" + img->gameObject()->name +
                              "type:" + (img->enabled() ? "True" : "False"));
    }
}

void SignInUICtr::ShowImg(int serial) {
    if (serial < 0 || serial >= static_cast<int>(imgsList.size())) return;
    if (engine::Image* img = imgsList[static_cast<size_t>(serial)].get()) img->SetEnabled(true);
}

void SignInUICtr::OnClickSignIn() {
    GameMain* gm = GameMain::Instance();
    NetTime::Instance()->SaveLastSignInTime();
    gm->SignInTime += 1;
    engine::PlayerPrefs::SetInt(SaveKeys::SigninTime, gm->SignInTime);

    const int count = gm->SignInTime;
    switch (count) {
        case 1:
        case 4:
            gm->BallUnlock(count == 1 ? 1 : 2);
            gm->UnlockShow(SaveKeys::BallName(count == 1 ? 1 : 2));
            break;
        case 2:
        case 5:
            gm->SkinUnlock(count == 2 ? 1 : 2);
            gm->UnlockShow(SaveKeys::SkinName(count == 2 ? 1 : 2));
            break;
        case 3:
            AddStars(gm, 300);
            break;
        case 6:
            AddStars(gm, 500);
            break;
        case 7:
            gm->BallUnlock(3);
            gm->SkinUnlock(3);
            gm->UnlockShow(SaveKeys::BallName(3));
            gm->UnlockShow(SaveKeys::SkinName(3));
            break;
        default:
            // The calendar has run through: later sign-ins pay nothing and leave it open.
            return;
    }
    QUISingleton* ui = QUISingleton::Instance();
    ui->ClosePopupPanel(true);
    if (ShowsRewardDisplay(count)) ui->OpenPanel<UsingUICtr>(ePanelType::Popup);
}

void SignInUICtr::OnClickNext() {
    QUISingleton::Instance()->ClosePopupPanel(true);
}
