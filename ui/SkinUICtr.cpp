// SkinUICtr: the skin and ball selection screen (window).
#include "ui/SkinUICtr.h"

#include <iterator>
#include <string>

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

// Screens this one opens; the panel manager needs only their names.
class ShopUICtr;
class StartUICtr;

BS_REGISTER_COMPONENT(SkinUICtr);

namespace {

// Child indices inside an item of a box, and inside a selection toggle.
constexpr size_t kItemToggle = 1;
// Shown in place of the toggle while the item is not owned; UpdateBox swaps the two. These indices
// follow the child order in the item's object, so reordering its children means changing them
// here.
constexpr size_t kItemLockOrBuy = 2;
constexpr size_t kItemNew = 3;
constexpr size_t kToggleLabel = 1;

// Returns null for a null object as well as for an index past the last child, so that callers can
// pass a lookup straight on to SetShown.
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
    // Goes down through all descendants, so images nested at any depth change too. The object
    // itself must not be null.
    for (engine::Transform* t : go->transform().children()) SetGray(t->gameObject(), gray);
}

}  // namespace

// Block skins 0 to 8 and ball skins 0 to 5: skins 0 are free, 1 to 3 are won in the sign-in
// (their buttons are locks) and marked new when won, the others are bought.
const SkinUICtr::Item SkinUICtr::kSkinItems[] = {
    {&SkinUICtr::btn_Use0, nullptr, nullptr, 0, nullptr, 0},
    {&SkinUICtr::btn_Use1, &SkinUICtr::btn_Buy1, &SkinUICtr::img_new1, 1, nullptr, 0},
    {&SkinUICtr::btn_Use2, &SkinUICtr::btn_Buy2, &SkinUICtr::img_new2, 2, nullptr, 0},
    {&SkinUICtr::btn_Use3, &SkinUICtr::btn_Buy3, &SkinUICtr::img_new3, 3, nullptr, 0},
    {&SkinUICtr::btn_Use4, &SkinUICtr::btn_Buy4, nullptr, 0, &SkinUICtr::unlockCost1, 0},
    {&SkinUICtr::btn_Use5, &SkinUICtr::btn_Buy5, nullptr, 0, &SkinUICtr::unlockCost2, 0},
    {&SkinUICtr::btn_Use6, &SkinUICtr::btn_Buy6, nullptr, 0, &SkinUICtr::unlockCost3, 0},
    {&SkinUICtr::btn_Use7, &SkinUICtr::btn_Buy7, nullptr, 0, &SkinUICtr::unlockCost4, 0},
    {&SkinUICtr::btn_Use8, &SkinUICtr::btn_Buy8, nullptr, 0, &SkinUICtr::unlockCost5, 0},
};
// Balls 1 to 3 have no buy widget, so the loops over buy buttons pass them by. Their marker
// numbers run on from the skins' 1 to 3, because "imgNew1" to "imgNew6" are numbered across both
// boxes. Ball prices are fixed constants, while skin prices come from fields of the panel.
const SkinUICtr::Item SkinUICtr::kBallItems[] = {
    {&SkinUICtr::btn_BallUse0, nullptr, nullptr, 0, nullptr, 0},
    {&SkinUICtr::btn_BallUse1, nullptr, &SkinUICtr::img_new4, 4, nullptr, 0},
    {&SkinUICtr::btn_BallUse2, nullptr, &SkinUICtr::img_new5, 5, nullptr, 0},
    {&SkinUICtr::btn_BallUse3, nullptr, &SkinUICtr::img_new6, 6, nullptr, 0},
    {&SkinUICtr::btn_BallUse4, &SkinUICtr::btn_BallBuy4, nullptr, 0, nullptr, kBallPrice4},
    {&SkinUICtr::btn_BallUse5, &SkinUICtr::btn_BallBuy5, nullptr, 0, nullptr, kBallPrice5},
};

// The assertions tie the tables to the counts used for saving: a row added to one without the
// other does not build.
int SkinUICtr::ItemCount(bool isBall) {
    static_assert(std::size(kSkinItems) == SaveKeys::kSkinCount);
    static_assert(std::size(kBallItems) == SaveKeys::kBallCount);
    return isBall ? SaveKeys::kBallCount : SaveKeys::kSkinCount;
}

// Tells a real buy button from a lock. Skin 1 has a button but no price, so it is not sold; skin 4
// has a price field, so it is sold whatever that field holds; a fixed price must be above 0.
bool SkinUICtr::Sold(const Item& item) {
    return item.buy && (item.configuredPrice || item.fixedPrice > 0);
}

// The bounds depend on the box: number 6 is a valid skin but gives null for balls, which end at 5.
const SkinUICtr::Item* SkinUICtr::ItemOf(bool isBall, int n) {
    if (n < 0 || n >= ItemCount(isBall)) return nullptr;
    return &(isBall ? kBallItems : kSkinItems)[n];
}

// 0 comes back for an unknown item and for one that is not sold, so it does not mean free; callers
// check Sold first. A price field is read anew at each call.
int SkinUICtr::Price(bool isBall, int n) const {
    const Item* item = ItemOf(isBall, n);
    if (!item) return 0;
    return item->configuredPrice ? this->*item->configuredPrice : item->fixedPrice;
}

void SkinUICtr::Configure(const engine::ConfigFields& fields) {
    engine::ConfigureFields(*this, fields);
}

// Works in two passes: widgets are looked up and stored first, then listeners are attached through
// the stored references. A listener loop moved above its lookup would find null and attach
// nothing.
void SkinUICtr::Init() {
    txt_StarCount = GetGo<engine::Text>("txtStar");
    for (bool isBall : {false, true})
        for (int n = 0; n < ItemCount(isBall); ++n)
            this->*ItemOf(isBall, n)->use =
                GetGo<engine::Toggle>((isBall ? "btnBallUse" : "btnUse") + std::to_string(n));
    btn_skin = GetGo<engine::Toggle>("btnSkin");
    btn_ball = GetGo<engine::Toggle>("btnBall");
    // Locks are looked up here too, since skins 1 to 3 also have a buy widget; the sold check
    // comes later, when handlers are attached.
    for (bool isBall : {false, true})
        for (int n = 0; n < ItemCount(isBall); ++n)
            if (const Item* item = ItemOf(isBall, n); item->buy)
                this->*item->buy =
                    GetGo<engine::Button>((isBall ? "btnBallBuy" : "btnBuy") + std::to_string(n));
    btn_BuyStar = GetGo<engine::Button>("btnBuyStar");
    btn_Bg = GetGo<engine::Button>("imgBg");
    img_skinBox = GetGo<engine::Image>("imgSkinBox");
    img_ballBox = GetGo<engine::Image>("imgBallBox");
    // The number in the name is the marker's and not the item's: ball 1 gets "imgNew4".
    for (bool isBall : {false, true})
        for (int n = 0; n < ItemCount(isBall); ++n)
            if (const Item* item = ItemOf(isBall, n); item->marker)
                this->*item->marker =
                    GetGo<engine::Image>("imgNew" + std::to_string(item->markerNumber));
    for (const char* name :
         {"txtState1", "txtState2", "txtState3", "txtBallState1", "txtBallState2", "txtBallState3"})
        GetGo<engine::Text>(name);

    // Choosing an item stores the choice and clears its new mark: one transaction.
    for (bool isBall : {false, true})
        for (int n = 0; n < ItemCount(isBall); ++n)
            if (engine::Toggle* toggle = (this->*ItemOf(isBall, n)->use).get())
                toggle->onValueChanged.AddListener([this, isBall, n](bool on) {
                    engine::PlayerPrefs::Transaction([&] { OnClickUse(isBall, n, on); });
                });
    using Handler = void (SkinUICtr::*)(bool);
    const std::pair<engine::Toggle*, Handler> tabs[] = {
        {btn_skin.get(), &SkinUICtr::TypeSkinChange},
        {btn_ball.get(), &SkinUICtr::TypeBallChange},
    };
    // The handler is copied into the lambda under a new name because C++17 does not allow a
    // structured binding to be captured directly. The copy also outlives the local array.
    for (const auto& [toggle, handler] : tabs)
        if (toggle)
            toggle->onValueChanged.AddListener([this, h = handler](bool on) {
                engine::PlayerPrefs::Transaction([&] { (this->*h)(on); });
            });

    // Only sold items get a purchase handler, so tapping a lock buys nothing.
    for (bool isBall : {false, true})
        for (int n = 0; n < ItemCount(isBall); ++n)
            if (const Item* item = ItemOf(isBall, n); Sold(*item))
                if (engine::Button* button = (this->*item->buy).get())
                    AddEventOnBtn(button, [this, isBall, n] { OnClickBuy(isBall, n); });
    if (btn_Bg) AddEventOnBtn(btn_Bg.get(), [this] { NextClick(); });
    if (btn_BuyStar) AddEventOnBtn(btn_BuyStar.get(), [this] { OnClickAddStar(); });

    // The free skins are always owned (both marks in one write).
    engine::PlayerPrefs::Transaction([] {
        // Written at every Init and not just for a new save; storing 1 again changes nothing.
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
    // The boxes are set directly as well as through the tab, so the screen opens on the block
    // skins whichever tab was used last, even if the tab widget is missing.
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

// A toggle reports being switched off too. That call is ignored, so the tab switched on decides
// which box shows, in whatever order the two calls arrive.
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

// Brings each item of a box in line with the save. With skin 2 chosen, "skin2" is switched on and
// the others off; an owned item shows its toggle, an unowned one its lock or buy button.
void SkinUICtr::UpdateBox(engine::Image* box, bool isSkin) {
    if (!box) return;
    // Read once before the walk, because UpdateToggle writes the same key during it; every item is
    // compared with one and the same choice.
    const int u = isSkin ? SavedRecord::ReadChoice(SaveKeys::Used, SaveKeys::kSkinCount)
                         : SavedRecord::ReadChoice(SaveKeys::BallUsed, SaveKeys::kBallCount);
    // Both prefixes are four letters long, and the checks below rely on it: the item number is the
    // character at index 4.
    const std::string prefix = isSkin ? "skin" : "ball";
    // Copy: the handlers below may not change the box, but a copy keeps the walk safe anyway.
    const std::vector<engine::Transform*> items = box->transform().children();
    for (engine::Transform* t : items) {
        engine::GameObject* item = t->gameObject();
        const std::string& name = item->name;
        // The length is tested first, so that name[4] exists. Just one digit is read, which is
        // enough for skins 0 to 8 and balls 0 to 5.
        if (name.size() < 5 || name.compare(0, 4, prefix) != 0 || name[4] < '0' || name[4] > '9') {
            engine::Log::Warning("皮肤名字错误：" + name);
            continue;
        }
        const int n = name[4] - '0';
        engine::GameObject* toggleGo = ChildAt(item, kItemToggle);
        engine::Toggle* toggle = toggleGo ? toggleGo->GetComponent<engine::Toggle>() : nullptr;
        // An item without a toggle is skipped whole; its lock or buy button stays as it was.
        if (!toggle) continue;
        toggle->SetIsOn(n == u);
        const bool owned = engine::PlayerPrefs::GetInt(prefix + name[4]) != 0;
        SetShown(toggleGo, owned);
        SetShown(ChildAt(item, kItemLockOrBuy), !owned);
        // Passes the state the toggle really took, and u for every item: the number is used only
        // by the one that is on, which applies and stores the current choice again.
        UpdateToggle(toggle, toggle->isOn(), isSkin, u);
    }
}

// Switched off, a toggle merely gets its "use" label back. Switched on, it applies item `temp` to
// the game, stores it as the choice and is labelled as in use, so `temp` has to be this toggle's
// own number whenever `check` is true.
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

// Uses the same comparison as OnClickBuy: with 300 stars a price of 300 stays coloured and 301
// turns grey. Grey is only a look here; the tap is refused by OnClickBuy. Has to run again
// whenever the balance changes while the screen is open.
void SkinUICtr::ChangeBtnColor() {
    GameMain* game = GameMain::Instance();
    const int star = game ? game->star : 0;
    for (bool isBall : {false, true})
        for (int n = 0; n < ItemCount(isBall); ++n) {
            const Item* item = ItemOf(isBall, n);
            if (!Sold(*item)) continue;
            if (engine::Button* button = (this->*item->buy).get())
                SetGray(button->gameObject(), star < Price(isBall, n));
        }
}

// Matches each entry of the list with the names of the items in both boxes, so an entry has to
// equal an item's object name to show anything. It only switches markers on; switching them off is
// left to ClearMarker.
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

// The marker's own state serves as the test: once it is hidden, later taps on the item return at
// once and leave the list alone.
void SkinUICtr::ClearMarker(engine::Image* marker, const std::string& entry) {
    if (!marker || !marker->enabled()) return;
    marker->SetEnabled(false);
    if (GameMain* game = GameMain::Instance()) game->UnlockHide(entry);
}

// Null for an unknown number and for a toggle that Init did not find; UpdateToggle accepts both.
engine::Toggle* SkinUICtr::SkinToggle(int n) const {
    const Item* item = ItemOf(false, n);
    return item ? (this->*item->use).get() : nullptr;
}

engine::Toggle* SkinUICtr::BallToggle(int n) const {
    const Item* item = ItemOf(true, n);
    return item ? (this->*item->use).get() : nullptr;
}

// Runs for a toggle switched off as well as on, inside the transaction opened by the listener in
// Init. The new mark is cleared either way, while the choice is applied and stored only when
// `check` is true.
void SkinUICtr::OnClickUse(bool isBall, int n, bool check) {
    const Item* item = ItemOf(isBall, n);
    if (!item) return;
    engine::Image* marker = item->marker ? (this->*item->marker).get() : nullptr;
    if (!isBall) {
        tempSkin = n;
        if (item->marker) ClearMarker(marker, SaveKeys::SkinName(n));
        UpdateToggle(SkinToggle(n), check, true, n);
        return;
    }
    tempBall = n;
    // Balls 0 and 1 trace their choice.
    if (n <= 1) engine::Log::Info("tempBall" + std::to_string(n) + " " + std::to_string(n));
    if (item->marker) {
        // A won ball's entry goes from the red-point list even when its marker is not shown.
        if (GameMain* game = GameMain::Instance()) game->UnlockHide(SaveKeys::BallName(n));
        ClearMarker(marker, SaveKeys::BallName(n));
    }
    UpdateToggle(BallToggle(n), check, false, n);
}

// Checks, stores, and only then changes the balance in memory. With 500 stars and a price of 300,
// 200 is written together with the unlock, and game->star becomes 200 after the transaction has
// succeeded.
void SkinUICtr::OnClickBuy(bool isBall, int n) {
    const Item* item = ItemOf(isBall, n);
    if (!item || !Sold(*item)) return;
    const int price = Price(isBall, n);
    GameMain* game = GameMain::Instance();
    // A balance equal to the price is enough and leaves 0. The check is made at the tap, since the
    // button's colour may date from an earlier balance.
    if (!game || game->star < price) return;
    const int left = game->star - price;
    // The lowered balance is stored with the unlock: quitting before the next save must not
    // keep the skin and the stars both.
    const bool stored = engine::PlayerPrefs::Transaction([&] {
        engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, left);
        if (isBall)
            game->BallUnlock(n);
        else
            game->SkinUnlock(n);
    });
    // On failure the method leaves before game->star and the widgets are touched, so the item
    // still shows as unsold.
    if (!stored) {
        engine::Log::Error("购买失败：" + (isBall ? SaveKeys::BallName(n) : SaveKeys::SkinName(n)));
        return;
    }
    game->star = left;
    CoinsNumShow();
    if (engine::Button* buy = (this->*item->buy).get()) SetShown(buy->gameObject(), false);
    if (engine::Toggle* use = (this->*item->use).get()) {
        // A bought item appears unchosen: the toggle is switched off before it is shown, so buying
        // does not by itself replace the skin or ball in use.
        use->SetIsOn(false);
        use->gameObject()->SetActive(true);
    }
    // The lower balance can put other items out of reach: with 500 stars, buying for 300 leaves
    // 200, and an item at 400 turns grey.
    ChangeBtnColor();
}
