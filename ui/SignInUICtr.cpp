// SignInUICtr: the daily sign-in popup.
#include "ui/SignInUICtr.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/ButtonLook.h"
#include "framework/ui/QUISingleton.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "services/NetTime.h"

// Screens this one opens; the panel manager needs only their names.
class UsingUICtr;

BS_REGISTER_COMPONENT(SignInUICtr);

namespace {

/// Stars paid by sign-in number `count`; 0 for the other steps.
int StarsOf(int count) {
    return count == 3 ? 300 : count == 6 ? 500 : 0;
}

/// The unlocks and new marks of sign-in number `count` (stars are paid by the caller).
void PayItems(GameMain* gm, int count) {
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
        case 7:
            gm->BallUnlock(3);
            gm->SkinUnlock(3);
            gm->UnlockShow(SaveKeys::BallName(3));
            gm->UnlockShow(SaveKeys::SkinName(3));
            break;
        default:
            break;
    }
}

}  // namespace

bool SignInUICtr::ShowsRewardDisplay(int count) {
    return count == 1 || count == 2 || count == 4 || count == 5;
}

void SignInUICtr::Init() {
    btn_SignIn = GetGo<engine::Button>("btnSignIn");
    signInLook_ = CaptureLook(btn_SignIn.get());
    if (btn_SignIn)
        if (engine::Transform* t = btn_SignIn->transform().Find("Done/Text"))
            txt_SignIn = t->gameObject()->GetComponent<engine::Text>();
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
    // One fresh time request per opening; its answer refreshes the button (Update).
    NetTime::Instance()->RequestTime();
    ShowSignInButton();
    ShowImg();
    QUIPanel::Enter();
}

void SignInUICtr::Update() {
    if (NetTime::Instance()->answers != shownAnswers_) ShowSignInButton();
}

void SignInUICtr::ShowSignInButton() {
    NetTime* net = NetTime::Instance();
    const bool first = GameMain::Instance()->IsFirstSignInThisDay();
    engine::Log::Info(std::string("是否第一次签到：") + (first ? "True" : "False"));
    ShowInteractable(btn_SignIn.get(), first, signInLook_);
    shownAnswers_ = net->answers;
    if (!txt_SignIn) return;
    // A button that cannot be pressed says why: the day is not known yet, or it is taken.
    if (!net->isTimeKnown)
        QLanguageText::Bind(txt_SignIn.get(), net->requestsInFlight > 0
                                                  ? QLanguageKey::SignInFetchingTime
                                                  : QLanguageKey::SignInUnknownTime);
    else
        QLanguageText::Bind(txt_SignIn.get(), QLanguageKey::SignInDone);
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
    NetTime* net = NetTime::Instance();
    // Asked again at the tap: the day is known and today has no sign-in yet.
    if (!gm->IsFirstSignInThisDay()) {
        engine::Log::Warning("今天不能签到");
        ShowSignInButton();
        return;
    }
    const int count = Economy::Add(gm->SignInTime, 1);
    const int balance = Economy::AddStars(gm->star, StarsOf(count));
    // The day, the count, the unlocks, their new marks and the stars: all or nothing.
    const bool stored = engine::PlayerPrefs::Transaction([&] {
        net->SaveLastSignInTime();
        engine::PlayerPrefs::SetInt(SaveKeys::SigninTime, count);
        PayItems(gm, count);
        if (StarsOf(count) > 0) engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, balance);
    });
    if (!stored) {
        engine::Log::Error("签到没有存下");
        // What the rolled-back writes had changed in memory is read back.
        net->lastSignInTime = engine::PlayerPrefs::GetString(SaveKeys::LastSignInTime);
        gm->LoadPointList();
        ShowSignInButton();
        return;
    }
    gm->SignInTime = count;
    gm->star = balance;
    engine::Log::Info("签到：第" + std::to_string(count) + "次");
    if (count > kDays) {
        // The calendar has run through: later sign-ins pay nothing and leave it open, with
        // the button now showing today's sign-in.
        ShowSignInButton();
        return;
    }
    QUISingleton* ui = QUISingleton::Instance();
    ui->ClosePopupPanel(true);
    if (ShowsRewardDisplay(count)) ui->OpenPanel<UsingUICtr>(ePanelType::Popup);
}

void SignInUICtr::OnClickNext() {
    QUISingleton::Instance()->ClosePopupPanel(true);
}
