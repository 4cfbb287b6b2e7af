// The store bridge: product table, purchase requests to the host and purchase grants.
#include "services/SDKManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/host/HostModule.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageSingleton.h"
#include "game/GameMain.h"
#include "game/Products.h"

BS_REGISTER_COMPONENT(SDKManager);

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
    const Product* p = Products::Find(buykey);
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
    // Nothing is sold that the store cannot keep: the screens show why, the host is not asked.
    if (const SaleBlock why = GameMain::Instance()->WhyNotForSale(*p); why != SaleBlock::None) {
        engine::Log::Warning("存档无法保存，不能购买" + p->key + "（" +
                             GameMain::SaleBlockText(why, false) + "）");
        QEventSingleton* bus = QEventSingleton::Instance();
        bus->RunEvent(EventName::ShowBtnState);
        bus->RunEvent(EventName::ShowDoubleBtnState);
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
    const Product* p = Products::Find(message);
    if (!p) return;
    GameMain::Instance()->Grant(*p);
    QEventSingleton* bus = QEventSingleton::Instance();
    switch (p->grant) {
        case ProductGrant::Stars:
            bus->RunEvent(EventName::UpdateCoinShow);
            break;
        case ProductGrant::DoubleAttributes:
            bus->RunEvent(EventName::ShowDoubleBtnState);
            break;
        case ProductGrant::Revive:
            bus->RunEvent(EventName::Reborn);
            break;
        case ProductGrant::DoubleCoin:
            bus->RunEvent(EventName::ShowBtnState);
            break;
    }
}

void SDKManager::GetPayCancel(const std::string& message) {
    if (message.empty() || message != waitingFor_) {
        engine::Log::Warning("没有在等待的购买：" + message + " 的取消被忽略");
        return;
    }
    engine::Log::Info("购买没有完成：" + message);
    waitingFor_.clear();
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
