// The store bridge: product table, purchase requests to the host and purchase grants.
#include "services/SDKManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/host/HostModule.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"

BS_REGISTER_COMPONENT(SDKManager);

namespace {

constexpr const char* kGold300 = "gold_300";
constexpr const char* kGold1500 = "gold_1500";
constexpr const char* kGold7000 = "gold_7000";
constexpr const char* kGold20000 = "gold_20000";
constexpr const char* kAttributeDouble = "attribute_double";
constexpr const char* kResurrection = "Resurrection_life";
constexpr const char* kGoldDouble = "gold_double";

}  // namespace

const std::vector<SDKProduct>& SDKManager::Products() {
    // The two large packs grant more than their names say: 7700 and 25000 stars.
    static const std::vector<SDKProduct> products = {
        {kGold300, 6.0f, "300金币", "购买获得300金币", 300},
        {kGold1500, 30.0f, "1500金币", "购买获得1500金币", 1500},
        {kGold7000, 128.0f, "7000金币", "购买获得7000金币", 7700},
        {kGold20000, 328.0f, "20000金币", "购买获得20000金币", 25000},
        {kAttributeDouble, 1.99f, "双倍属性", "购买获得一次双倍属性的buff,持续一局", 0},
        {kResurrection, 1.99f, "复活", "复活并继续游戏", 0},
        {kGoldDouble, 30.0f, "永久双倍金币", "购买获得永久游戏所得金币双倍的加成", 0},
    };
    return products;
}

const SDKProduct* SDKManager::FindProduct(const std::string& key) {
    for (const SDKProduct& p : Products())
        if (p.key == key) return &p;
    return nullptr;
}

void SDKManager::Start() {
    // The host module is made here, in the frame's update, never from inside a module.
    engine::HostModule& host = engine::HostModule::Of(engine::Runtime::Current());
    host.SetResultReceiver(gameObject()->name, engine::HostModule::kDefaultResultMethod);
    _jc = host.application().FindClass(engine::kHostPlayerClass);
    if (_jc) _jo = _jc->GetStatic("currentActivity");
    if (!_jo) {
        engine::Log::Warning("SDKManager: the host has no current activity");
        return;
    }
    _jo->Call("login", {});
    _jo->Call("Check", {});
}

void SDKManager::GameToAndroid(const std::string& buykey) {
    if (!_jo) {
        engine::Log::Error("获得不到JAVA对象");
        return;
    }
    const SDKProduct* p = FindProduct(buykey);
    if (!p) return;
    engine::Log::Info("Pay " + p->key);
    _jo->Call("Pay", {p->price, p->name, p->description, p->key});
}

void SDKManager::GetPayMessgae(const std::string& message) {
    MessageFromAndroid = message;
    engine::Log::Info("GetPayMessgae " + message);
    GameMain* gm = GameMain::Instance();
    QEventSingleton* bus = QEventSingleton::Instance();
    const SDKProduct* p = FindProduct(message);
    if (p && p->stars > 0) {
        gm->star += p->stars;
        bus->RunEvent(EventName::UpdateCoinShow);
    } else if (message == kAttributeDouble) {
        gm->isDoubleBuff = true;
        bus->RunEvent(EventName::ShowDoubleBtnState);
    } else if (message == kResurrection) {
        bus->RunEvent(EventName::Reborn);
    } else if (message == kGoldDouble) {
        engine::PlayerPrefs::SetString(SaveKeys::DoubleCoin, "true");
        bus->RunEvent(EventName::ShowBtnState);
    }
    engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, gm->star);
}

bool SDKManager::OnHostMessage(const std::string& method, const std::string& message) {
    if (method != "GetPayMessgae") return false;
    GetPayMessgae(message);
    return true;
}
