// SkinUICtr: the skin and ball selection screen (window).
#include "ui/SkinUICtr.h"

#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "game/SavedRecord.h"
#include "ui/ShopUICtr.h"
#include "ui/StartUICtr.h"

BS_REGISTER_COMPONENT(SkinUICtr);

namespace {

// Child indices inside an item of a box, and inside a selection toggle.
constexpr size_t kItemToggle = 1;
constexpr size_t kItemLockOrBuy = 2;
constexpr size_t kItemNew = 3;
constexpr size_t kToggleLabel = 1;

engine::GameObject* ChildAt(engine::GameObject* go, size_t index) {
    if (!go) return nullptr;
    const std::vector<engine::Transform*>& kids = go->transform().children();
    return index < kids.size() ? kids[index]->gameObject() : nullptr;
}

void SetShown(engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// Greys a button with its face, icon and price together, so that it reads as one piece.
void SetGray(engine::GameObject* go, bool gray) {
    for (engine::Image* image : go->GetComponents<engine::Image>())
        image->SetMaterial(gray ? engine::kGrayMaterial : "");
    for (engine::Transform* t : go->transform().children()) SetGray(t->gameObject(), gray);
}

}  // namespace

void SkinUICtr::Configure(const engine::ConfigFields& fields) {
    engine::ConfigureFields(*this, fields);
}

void SkinUICtr::Init() {
    txt_StarCount = GetGo<engine::Text>("txtStar");
    btn_Use0 = GetGo<engine::Toggle>("btnUse0");
    btn_Use1 = GetGo<engine::Toggle>("btnUse1");
    btn_Use2 = GetGo<engine::Toggle>("btnUse2");
    btn_Use3 = GetGo<engine::Toggle>("btnUse3");
    btn_Use4 = GetGo<engine::Toggle>("btnUse4");
    btn_Use5 = GetGo<engine::Toggle>("btnUse5");
    btn_Use6 = GetGo<engine::Toggle>("btnUse6");
    btn_Use7 = GetGo<engine::Toggle>("btnUse7");
    btn_Use8 = GetGo<engine::Toggle>("btnUse8");
    btn_BallUse0 = GetGo<engine::Toggle>("btnBallUse0");
    btn_BallUse1 = GetGo<engine::Toggle>("btnBallUse1");
    btn_BallUse2 = GetGo<engine::Toggle>("btnBallUse2");
    btn_BallUse3 = GetGo<engine::Toggle>("btnBallUse3");
    btn_BallUse4 = GetGo<engine::Toggle>("btnBallUse4");
    btn_BallUse5 = GetGo<engine::Toggle>("btnBallUse5");
    btn_skin = GetGo<engine::Toggle>("btnSkin");
    btn_ball = GetGo<engine::Toggle>("btnBall");
    btn_Buy1 = GetGo<engine::Button>("btnBuy1");
    btn_Buy2 = GetGo<engine::Button>("btnBuy2");
    btn_Buy3 = GetGo<engine::Button>("btnBuy3");
    btn_Buy4 = GetGo<engine::Button>("btnBuy4");
    btn_Buy5 = GetGo<engine::Button>("btnBuy5");
    btn_Buy6 = GetGo<engine::Button>("btnBuy6");
    btn_Buy7 = GetGo<engine::Button>("btnBuy7");
    btn_Buy8 = GetGo<engine::Button>("btnBuy8");
    btn_BallBuy4 = GetGo<engine::Button>("btnBallBuy4");
    btn_BallBuy5 = GetGo<engine::Button>("btnBallBuy5");
    btn_BuyStar = GetGo<engine::Button>("btnBuyStar");
    btn_Bg = GetGo<engine::Button>("imgBg");
    img_skinBox = GetGo<engine::Image>("imgSkinBox");
    img_ballBox = GetGo<engine::Image>("imgBallBox");
    img_new1 = GetGo<engine::Image>("imgNew1");
    img_new2 = GetGo<engine::Image>("imgNew2");
    img_new3 = GetGo<engine::Image>("imgNew3");
    img_new4 = GetGo<engine::Image>("imgNew4");
    img_new5 = GetGo<engine::Image>("imgNew5");
    img_new6 = GetGo<engine::Image>("imgNew6");
    for (const char* name :
         {"txtState1", "txtState2", "txtState3", "txtBallState1", "txtBallState2", "txtBallState3"})
        GetGo<engine::Text>(name);

    using Handler = void (SkinUICtr::*)(bool);
    const std::pair<engine::Toggle*, Handler> toggles[] = {
        {btn_Use0.get(), &SkinUICtr::OnClickUseSkin0},
        {btn_Use1.get(), &SkinUICtr::OnClickUseSkin1},
        {btn_Use2.get(), &SkinUICtr::OnClickUseSkin2},
        {btn_Use3.get(), &SkinUICtr::OnClickUseSkin3},
        {btn_Use4.get(), &SkinUICtr::OnClickUseSkin4},
        {btn_Use5.get(), &SkinUICtr::OnClickUseSkin5},
        {btn_Use6.get(), &SkinUICtr::OnClickUseSkin6},
        {btn_Use7.get(), &SkinUICtr::OnClickUseSkin7},
        {btn_Use8.get(), &SkinUICtr::OnClickUseSkin8},
        {btn_BallUse0.get(), &SkinUICtr::OnClickUseBall0},
        {btn_BallUse1.get(), &SkinUICtr::OnClickUseBall1},
        {btn_BallUse2.get(), &SkinUICtr::OnClickUseBall2},
        {btn_BallUse3.get(), &SkinUICtr::OnClickUseBall3},
        {btn_BallUse4.get(), &SkinUICtr::OnClickUseBall4},
        {btn_BallUse5.get(), &SkinUICtr::OnClickUseBall5},
        {btn_skin.get(), &SkinUICtr::TypeSkinChange},
        {btn_ball.get(), &SkinUICtr::TypeBallChange},
    };
    // Choosing an item stores the choice and clears its new mark: one transaction.
    for (const auto& [toggle, handler] : toggles)
        if (toggle)
            toggle->onValueChanged.AddListener([this, h = handler](bool on) {
                engine::PlayerPrefs::Transaction([&] { (this->*h)(on); });
            });

    using Click = void (SkinUICtr::*)();
    const std::pair<engine::Button*, Click> buttons[] = {
        {btn_Buy4.get(), &SkinUICtr::OnClickBuy1},
        {btn_Buy5.get(), &SkinUICtr::OnClickBuy2},
        {btn_Buy6.get(), &SkinUICtr::OnClickBuy3},
        {btn_Buy7.get(), &SkinUICtr::OnClickBuy4},
        {btn_Buy8.get(), &SkinUICtr::OnClickBuy5},
        {btn_BallBuy4.get(), &SkinUICtr::OnClickBuyBall1},
        {btn_BallBuy5.get(), &SkinUICtr::OnClickBuyBall2},
        {btn_Bg.get(), &SkinUICtr::NextClick},
        {btn_BuyStar.get(), &SkinUICtr::OnClickAddStar},
    };
    for (const auto& [button, click] : buttons)
        if (button) AddEventOnBtn(button, [this, c = click] { (this->*c)(); });

    // The free skins are always owned (both marks in one write).
    engine::PlayerPrefs::Transaction([] {
        engine::PlayerPrefs::SetInt(SaveKeys::SkinName(0), 1);
        engine::PlayerPrefs::SetInt(SaveKeys::BallName(0), 1);
    });
    QEventSingleton::Instance()->AddEvent(EventName::UpdateSkinBtnShow, this,
                                          &SkinUICtr::UpdateSkinBtnShow);
}

void SkinUICtr::End() {}

void SkinUICtr::Enter() {
    QUIPanel::Enter();
    UpdateSkinBtnShow();
    UpdateBallBtnShow();
    ChangeBtnColor();
    if (btn_skin) btn_skin->SetIsOn(true);
    SetShown(img_skinBox ? img_skinBox->gameObject() : nullptr, true);
    SetShown(img_ballBox ? img_ballBox->gameObject() : nullptr, false);
    CoinsNumShow();
    ShowNew();
}

void SkinUICtr::Exit() {
    QUIPanel::Exit();
}

void SkinUICtr::CoinsNumShow() {
    GameMain* game = GameMain::Instance();
    if (txt_StarCount && game) txt_StarCount->SetText(GameMain::CountShowChange(game->star));
}

void SkinUICtr::TypeSkinChange(bool check) {
    if (!check) return;
    SetShown(img_skinBox ? img_skinBox->gameObject() : nullptr, true);
    SetShown(img_ballBox ? img_ballBox->gameObject() : nullptr, false);
}

void SkinUICtr::TypeBallChange(bool check) {
    if (!check) return;
    SetShown(img_ballBox ? img_ballBox->gameObject() : nullptr, true);
    SetShown(img_skinBox ? img_skinBox->gameObject() : nullptr, false);
}

void SkinUICtr::NextClick() {
    QUISingleton::Instance()->OpenPanel<StartUICtr>(ePanelType::Window);
}

void SkinUICtr::OnClickAddStar() {
    QUISingleton::Instance()->OpenPanel<ShopUICtr>(ePanelType::Popup);
}

void SkinUICtr::UpdateSkinBtnShow() {
    UpdateBox(img_skinBox.get(), true);
}

void SkinUICtr::UpdateBallBtnShow() {
    UpdateBox(img_ballBox.get(), false);
}

void SkinUICtr::UpdateBox(engine::Image* box, bool isSkin) {
    if (!box) return;
    const int u = isSkin ? SavedRecord::ReadChoice(SaveKeys::Used, SaveKeys::kSkinCount)
                         : SavedRecord::ReadChoice(SaveKeys::BallUsed, SaveKeys::kBallCount);
    const std::string prefix = isSkin ? "skin" : "ball";
    // Copy: the handlers below may not change the box, but a copy keeps the walk safe anyway.
    const std::vector<engine::Transform*> items = box->transform().children();
    for (engine::Transform* t : items) {
        engine::GameObject* item = t->gameObject();
        const std::string& name = item->name;
        if (name.size() < 5 || name.compare(0, 4, prefix) != 0 || name[4] < '0' || name[4] > '9') {
            engine::Log::Warning("皮肤名字错误：" + name);
            continue;
        }
        const int n = name[4] - '0';
        engine::GameObject* toggleGo = ChildAt(item, kItemToggle);
        engine::Toggle* toggle = toggleGo ? toggleGo->GetComponent<engine::Toggle>() : nullptr;
        if (!toggle) continue;
        toggle->SetIsOn(n == u);
        const bool owned = engine::PlayerPrefs::GetInt(prefix + name[4]) != 0;
        SetShown(toggleGo, owned);
        SetShown(ChildAt(item, kItemLockOrBuy), !owned);
        UpdateToggle(toggle, toggle->isOn(), isSkin, u);
    }
}

void SkinUICtr::UpdateToggle(engine::Toggle* tf, bool check, bool isSkin, int temp) {
    engine::GameObject* labelGo = tf ? ChildAt(tf->gameObject(), kToggleLabel) : nullptr;
    engine::Text* label = labelGo ? labelGo->GetComponent<engine::Text>() : nullptr;
    if (!check) {
        QLanguageText::Bind(label, QLanguageKey::SkinUse);
        return;
    }
    GameMain* game = GameMain::Instance();
    if (isSkin) {
        if (game) game->ShowSkin(temp);
        engine::Log::Info("tempSkin " + std::to_string(temp));
        engine::PlayerPrefs::SetInt(SaveKeys::Used, temp);
    } else {
        if (game) game->ShowBall(temp);
        engine::Log::Info("tempBall " + std::to_string(temp));
        engine::PlayerPrefs::SetInt(SaveKeys::BallUsed, temp);
    }
    QLanguageText::Bind(label, QLanguageKey::SkinInUse);
}

void SkinUICtr::ChangeBtnColor() {
    GameMain* game = GameMain::Instance();
    const int star = game ? game->star : 0;
    const std::pair<engine::Button*, int> buys[] = {
        {btn_Buy4.get(), unlockCost1},     {btn_Buy5.get(), unlockCost2},
        {btn_Buy6.get(), unlockCost3},     {btn_Buy7.get(), unlockCost4},
        {btn_Buy8.get(), unlockCost5},     {btn_BallBuy4.get(), kBallPrice4},
        {btn_BallBuy5.get(), kBallPrice5},
    };
    for (const auto& [button, price] : buys) {
        if (button) SetGray(button->gameObject(), star < price);
    }
}

void SkinUICtr::ShowNew() {
    GameMain* game = GameMain::Instance();
    if (!game) return;
    const std::vector<std::string> list = game->LoadPointList();
    for (const std::string& entry : list) {
        for (engine::Image* box : {img_ballBox.get(), img_skinBox.get()}) {
            if (!box) continue;
            for (engine::Transform* t : box->transform().children()) {
                if (t->gameObject()->name != entry) continue;
                engine::GameObject* marker = ChildAt(t->gameObject(), kItemNew);
                if (auto* image = marker ? marker->GetComponent<engine::Image>() : nullptr)
                    image->SetEnabled(true);
            }
        }
    }
}

void SkinUICtr::ClearMarker(engine::Image* marker, const std::string& entry) {
    if (!marker || !marker->enabled()) return;
    marker->SetEnabled(false);
    if (GameMain* game = GameMain::Instance()) game->UnlockHide(entry);
}

engine::Toggle* SkinUICtr::SkinToggle(int n) const {
    const engine::Ref<engine::Toggle>* all[] = {&btn_Use0, &btn_Use1, &btn_Use2,
                                                &btn_Use3, &btn_Use4, &btn_Use5,
                                                &btn_Use6, &btn_Use7, &btn_Use8};
    return n >= 0 && n < 9 ? all[n]->get() : nullptr;
}

engine::Toggle* SkinUICtr::BallToggle(int n) const {
    const engine::Ref<engine::Toggle>* all[] = {&btn_BallUse0, &btn_BallUse1, &btn_BallUse2,
                                                &btn_BallUse3, &btn_BallUse4, &btn_BallUse5};
    return n >= 0 && n < 6 ? all[n]->get() : nullptr;
}

void SkinUICtr::OnClickUseSkin0(bool check) {
    tempSkin = 0;
    UpdateToggle(SkinToggle(0), check, true, 0);
}
void SkinUICtr::OnClickUseSkin1(bool check) {
    tempSkin = 1;
    ClearMarker(img_new1.get(), SaveKeys::SkinName(1));
    UpdateToggle(SkinToggle(1), check, true, 1);
}
void SkinUICtr::OnClickUseSkin2(bool check) {
    tempSkin = 2;
    ClearMarker(img_new2.get(), SaveKeys::SkinName(2));
    UpdateToggle(SkinToggle(2), check, true, 2);
}
void SkinUICtr::OnClickUseSkin3(bool check) {
    tempSkin = 3;
    ClearMarker(img_new3.get(), SaveKeys::SkinName(3));
    UpdateToggle(SkinToggle(3), check, true, 3);
}
void SkinUICtr::OnClickUseSkin4(bool check) {
    tempSkin = 4;
    UpdateToggle(SkinToggle(4), check, true, 4);
}
void SkinUICtr::OnClickUseSkin5(bool check) {
    tempSkin = 5;
    UpdateToggle(SkinToggle(5), check, true, 5);
}
void SkinUICtr::OnClickUseSkin6(bool check) {
    tempSkin = 6;
    UpdateToggle(SkinToggle(6), check, true, 6);
}
void SkinUICtr::OnClickUseSkin7(bool check) {
    tempSkin = 7;
    UpdateToggle(SkinToggle(7), check, true, 7);
}
void SkinUICtr::OnClickUseSkin8(bool check) {
    tempSkin = 8;
    UpdateToggle(SkinToggle(8), check, true, 8);
}

void SkinUICtr::OnClickUseBall0(bool check) {
    tempBall = 0;
    engine::Log::Info("tempBall0 0");
    UpdateToggle(BallToggle(0), check, false, 0);
}
void SkinUICtr::OnClickUseBall1(bool check) {
    tempBall = 1;
    engine::Log::Info("tempBall1 1");
    if (GameMain* game = GameMain::Instance()) game->UnlockHide(SaveKeys::BallName(1));
    ClearMarker(img_new4.get(), SaveKeys::BallName(1));
    UpdateToggle(BallToggle(1), check, false, 1);
}
void SkinUICtr::OnClickUseBall2(bool check) {
    tempBall = 2;
    if (GameMain* game = GameMain::Instance()) game->UnlockHide(SaveKeys::BallName(2));
    ClearMarker(img_new5.get(), SaveKeys::BallName(2));
    UpdateToggle(BallToggle(2), check, false, 2);
}
void SkinUICtr::OnClickUseBall3(bool check) {
    tempBall = 3;
    if (GameMain* game = GameMain::Instance()) game->UnlockHide(SaveKeys::BallName(3));
    ClearMarker(img_new6.get(), SaveKeys::BallName(3));
    UpdateToggle(BallToggle(3), check, false, 3);
}
void SkinUICtr::OnClickUseBall4(bool check) {
    tempBall = 4;
    UpdateToggle(BallToggle(4), check, false, 4);
}
void SkinUICtr::OnClickUseBall5(bool check) {
    tempBall = 5;
    UpdateToggle(BallToggle(5), check, false, 5);
}

void SkinUICtr::Buy(int price, int number, bool isSkin, engine::Button* buy, engine::Toggle* use) {
    GameMain* game = GameMain::Instance();
    if (!game || game->star < price) return;
    const int left = game->star - price;
    // The lowered balance is stored with the unlock: quitting before the next save must not
    // keep the skin and the stars both.
    const bool stored = engine::PlayerPrefs::Transaction([&] {
        engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, left);
        if (isSkin)
            game->SkinUnlock(number);
        else
            game->BallUnlock(number);
    });
    if (!stored) {
        engine::Log::Error("购买失败：" +
                           (isSkin ? SaveKeys::SkinName(number) : SaveKeys::BallName(number)));
        return;
    }
    game->star = left;
    CoinsNumShow();
    SetShown(buy ? buy->gameObject() : nullptr, false);
    if (use) {
        use->SetIsOn(false);
        use->gameObject()->SetActive(true);
    }
    ChangeBtnColor();
}

void SkinUICtr::OnClickBuy1() {
    Buy(unlockCost1, 4, true, btn_Buy4.get(), btn_Use4.get());
}
void SkinUICtr::OnClickBuy2() {
    Buy(unlockCost2, 5, true, btn_Buy5.get(), btn_Use5.get());
}
void SkinUICtr::OnClickBuy3() {
    Buy(unlockCost3, 6, true, btn_Buy6.get(), btn_Use6.get());
}
void SkinUICtr::OnClickBuy4() {
    Buy(unlockCost4, 7, true, btn_Buy7.get(), btn_Use7.get());
}
void SkinUICtr::OnClickBuy5() {
    Buy(unlockCost5, 8, true, btn_Buy8.get(), btn_Use8.get());
}
void SkinUICtr::OnClickBuyBall1() {
    Buy(kBallPrice4, 4, false, btn_BallBuy4.get(), btn_BallUse4.get());
}
void SkinUICtr::OnClickBuyBall2() {
    Buy(kBallPrice5, 5, false, btn_BallBuy5.get(), btn_BallUse5.get());
}
