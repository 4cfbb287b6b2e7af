// The store bridge: product table, purchase requests to the host and purchase grants.
#include "services/SDKManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/host/HostModule.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageSingleton.h"
#include "game/Economy.h"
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
    host.SetResultReceiver(gameObject()->name, engine::HostModule::kDefaultResultMethod,
                           engine::HostModule::kDefaultCancelMethod);
    // The host is sent the products' own names and descriptions; its question on screen is
    // put in the player's language, at the price the host is asked to charge.
    host.SetPayTextSource([](const engine::HostPurchaseRequest& r) {
        if (!QLanguageSingleton::HasInstance() || !QLanguageSingleton::Instance()->Current())
            return engine::HostModule::DefaultPayTexts(r);  // no language loaded
        QLanguageSingleton* lang = QLanguageSingleton::Instance();
        auto shown = [lang](const std::string& key, const std::string& sent) {
            return lang->HasText(key) ? lang->GetText(key) : sent;
        };
        engine::HostPayTexts t;
        t.title = lang->GetText(QLanguageKey::HostTitle);
        t.question = lang->Format(
            QLanguageKey::HostQuestion,
            {lang->FormatPrice(r.price), shown(QLanguageKey::ProductName(r.key), r.name)});
        t.description = shown(QLanguageKey::ProductDescription(r.key), r.description);
        t.confirm = lang->GetText(QLanguageKey::HostConfirm);
        t.cancel = lang->GetText(QLanguageKey::HostCancel);
        return t;
    });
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
    if (!waitingFor_.empty()) {
        engine::Log::Warning("还在等待" + waitingFor_ + "的购买结果，不再购买" + p->key);
        return;
    }
    // The record must be read before a grant can add to it (start-up reads it before any
    // screen that sells is shown).
    if (!GameMain::Instance()->IsRecordLoaded()) {
        engine::Log::Warning("存档尚未读取，不能购买" + p->key);
        return;
    }
    engine::Log::Info("Pay " + p->key);
    waitingFor_ = p->key;
    const engine::HostValue taken = _jo->Call("Pay", {p->price, p->name, p->description, p->key});
    // A host says no only with an explicit false (it could not put the question); a host
    // whose Pay returns nothing has taken it and answers later.
    if (const bool* ok = std::get_if<bool>(&taken); ok && !*ok) {
        engine::Log::Warning("宿主没有接受购买：" + p->key);
        waitingFor_.clear();
    }
}

void SDKManager::GetPayMessgae(const std::string& message) {
    MessageFromAndroid = message;
    engine::Log::Info("GetPayMessgae " + message);
    if (waitingFor_.empty()) {
        engine::Log::Warning("没有在等待的购买，结果不予发放：" + message);
        return;
    }
    if (message != waitingFor_) {
        engine::Log::Warning("结果与等待中的购买" + waitingFor_ + "不符，不予发放：" + message);
        return;
    }
    waitingFor_.clear();
    if (const SDKProduct* p = FindProduct(message)) Grant(*p);
}

void SDKManager::GetPayCancel(const std::string& message) {
    if (message.empty() || message != waitingFor_) {
        engine::Log::Warning("没有在等待的购买：" + message + " 的取消被忽略");
        return;
    }
    engine::Log::Info("购买没有完成：" + message);
    waitingFor_.clear();
}

void SDKManager::Grant(const SDKProduct& p) {
    GameMain* gm = GameMain::Instance();
    QEventSingleton* bus = QEventSingleton::Instance();
    const int balance = Economy::AddStars(gm->star, p.stars);
    const int credits = Economy::Add(gm->reviveCredit, 1);
    // The balance and the product's own key land in one transaction.
    const bool stored = engine::PlayerPrefs::Transaction([&] {
        engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, balance);
        if (p.key == kAttributeDouble) engine::PlayerPrefs::SetInt(SaveKeys::DoubleAttribute, 1);
        if (p.key == kResurrection) engine::PlayerPrefs::SetInt(SaveKeys::ReviveCredit, credits);
        if (p.key == kGoldDouble) engine::PlayerPrefs::SetString(SaveKeys::DoubleCoin, "true");
    });
    // Paid for: granted in this session even when the store refused (the next save retries
    // the balance).
    if (!stored) engine::Log::Error("购买结果没有存下：" + p.key);
    engine::Log::Info("发放 " + p.key);
    gm->star = balance;
    if (p.stars > 0) {
        bus->RunEvent(EventName::UpdateCoinShow);
    } else if (p.key == kAttributeDouble) {
        gm->isDoubleBuff = true;
        bus->RunEvent(EventName::ShowDoubleBtnState);
    } else if (p.key == kResurrection) {
        // Kept as a credit first: the revive popup spends it, or offers it free next time.
        gm->reviveCredit = credits;
        bus->RunEvent(EventName::Reborn);
    } else if (p.key == kGoldDouble) {
        bus->RunEvent(EventName::ShowBtnState);
    }
}

bool SDKManager::OnHostMessage(const std::string& method, const std::string& message) {
    if (method == engine::HostModule::kDefaultResultMethod) {
        GetPayMessgae(message);
        return true;
    }
    if (method == engine::HostModule::kDefaultCancelMethod) {
        GetPayCancel(message);
        return true;
    }
    return false;
}
