// GameMain: saved value. Which purchases the store can keep, grants (stored with the balance,
// or owed to the file and retried), and the uses of stored value that count only once their
// write reached the file.
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Notices.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageSingleton.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"

namespace {

/// Seconds of real time between two tries of an owed grant, besides the one after each
/// change that reached the file.
constexpr double kOwedRetrySeconds = 3.0;

/// Tells the player once in this run, on a notice card in their language (the notice's key
/// finds its words; `id` keeps it to once).
void Tell(const char* id, const char* key) {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    engine::NoticeModule* notices = rt ? rt->GetModule<engine::NoticeModule>() : nullptr;
    if (!notices) return;
    std::string title = key, body;
    if (QLanguageSingleton::HasInstance() && QLanguageSingleton::Instance()->Current()) {
        QLanguageSingleton* lang = QLanguageSingleton::Instance();
        title = lang->GetText(QLanguageKey::NoticeTitle(key));
        body = lang->GetText(QLanguageKey::NoticeBody(key));
    }
    notices->Raise(id, engine::NoticeText{title, "", body, key});
}

engine::PrefEntry IntEntry(const std::string& key, int value) {
    return {key, engine::PrefKind::Int, value};
}

/// What the player is told of a store in `trouble` that cannot keep a purchase.
SaleBlock BlockOf(engine::StorageTrouble trouble) {
    switch (trouble) {
        case engine::StorageTrouble::ReadOnly:
            return SaleBlock::ReadOnly;
        case engine::StorageTrouble::DiskFull:
            return SaleBlock::DiskFull;
        default:
            return SaleBlock::Refused;
    }
}

/// The keys a grant of `p` writes beside the balance.
const char* GrantKey(const Product& p) {
    switch (p.grant) {
        case ProductGrant::DoubleAttributes:
            return SaveKeys::DoubleAttribute;
        case ProductGrant::Revive:
            return SaveKeys::ReviveCredit;
        case ProductGrant::DoubleCoin:
            return SaveKeys::DoubleCoin;
        case ProductGrant::Stars:
            break;
    }
    return SaveKeys::PlayerStar;
}

}  // namespace

std::string GameMain::SaleBlockText(SaleBlock why, bool shortForm) {
    const char* what = why == SaleBlock::ReadOnly   ? "readOnly"
                       : why == SaleBlock::DiskFull ? "diskFull"
                                                    : "refused";
    return std::string(shortForm ? "sale.short." : "sale.off.") + what;
}

engine::PrefEntry GameMain::MemoryValue(const std::string& key) const {
    if (key == SaveKeys::ReviveCredit) return IntEntry(key, reviveCredit);
    if (key == SaveKeys::DoubleAttribute) return IntEntry(key, isDoubleBuff ? 1 : 0);
    if (key == SaveKeys::DoubleCoin) {
        return {key, engine::PrefKind::String,
                doubleCoinGranted_ ? std::string("true")
                                   : engine::PlayerPrefs::GetString(SaveKeys::DoubleCoin)};
    }
    return IntEntry(SaveKeys::PlayerStar, star);
}

SaleBlock GameMain::WhyNotForSale(const Product& product) {
    engine::PrefStore* store = engine::PlayerPrefs::store();
    if (!store || engine::platform::StorageRefused()) return SaleBlock::Refused;
    // What the grant would write, and what is owed with it, as the file would take it.
    std::vector<engine::PrefEntry> writes;
    for (const std::string& key : owed_)
        if (key != SaveKeys::PlayerStar) writes.push_back(MemoryValue(key));
    writes.push_back(IntEntry(SaveKeys::PlayerStar, Economy::AddStars(star, product.stars)));
    switch (product.grant) {
        case ProductGrant::DoubleAttributes:
            writes.push_back(IntEntry(SaveKeys::DoubleAttribute, 1));
            break;
        case ProductGrant::Revive:
            writes.push_back(IntEntry(SaveKeys::ReviveCredit, Economy::Add(reviveCredit, 1)));
            break;
        case ProductGrant::DoubleCoin:
            writes.push_back({SaveKeys::DoubleCoin, engine::PrefKind::String, std::string("true")});
            break;
        case ProductGrant::Stars:
            break;
    }
    if (store->CanSave(writes)) return SaleBlock::None;
    return BlockOf(store->trouble());
}

void GameMain::Grant(const Product& p) {
    // Paid for: the player has it in this session whatever the file does. The balance is
    // stored with every grant.
    star = Economy::AddStars(star, p.stars);
    owed_.insert(SaveKeys::PlayerStar);
    switch (p.grant) {
        case ProductGrant::DoubleAttributes:
            isDoubleBuff = true;
            break;
        case ProductGrant::Revive:
            // Kept as a credit first: the revive popup spends it, or offers it free next time.
            reviveCredit = Economy::Add(reviveCredit, 1);
            break;
        case ProductGrant::DoubleCoin:
            doubleCoinGranted_ = true;
            break;
        case ProductGrant::Stars:
            break;
    }
    if (p.grant != ProductGrant::Stars) owed_.insert(GrantKey(p));
    if (SaveOwed()) {
        engine::Log::Info("发放 " + p.key);
        return;
    }
    engine::Log::Error("购买结果没有存下：" + p.key + "，本次先发放，能写入时再保存");
    owedTold_ = true;
    Tell("value-owed", "value.owed");
}

bool GameMain::SaveOwed() {
    if (owed_.empty()) return true;
    const bool stored = engine::PlayerPrefs::TransactionSaved([&] {
        for (const std::string& key : owed_) {
            const engine::PrefEntry e = MemoryValue(key);
            if (const auto* i = std::get_if<std::int32_t>(&e.value))
                engine::PlayerPrefs::SetInt(e.key, *i);
            else
                engine::PlayerPrefs::SetString(e.key, std::get<std::string>(e.value));
        }
    });
    if (!stored) return false;
    owed_.clear();
    if (owedTold_) {
        engine::Log::Info("欠下的购买已保存");
        Tell("value-owedSaved", "value.owedSaved");
    }
    return true;
}

void GameMain::ForgetSettled() {
    for (auto it = owed_.begin(); it != owed_.end();) {
        const engine::PrefEntry e = MemoryValue(*it);
        const bool stored =
            std::holds_alternative<std::string>(e.value)
                ? engine::PlayerPrefs::GetString(*it) == std::get<std::string>(e.value)
                : engine::PlayerPrefs::GetInt(*it) == std::get<std::int32_t>(e.value);
        it = stored ? owed_.erase(it) : std::next(it);
    }
}

void GameMain::RetryOwed() {
    if (owed_.empty()) return;
    const engine::PrefStore* store = engine::PlayerPrefs::store();
    const int commits = store ? store->commitCount() : 0;
    const double now = engine::Time::realtimeSinceStartup();
    if (commits == owedSeenCommits_ && now - owedTriedAt_ < kOwedRetrySeconds) return;
    owedSeenCommits_ = commits;
    owedTriedAt_ = now;
    SaveOwed();
}

bool GameMain::StoreUse(const std::function<void()>& fn, const char* what) {
    // What is owed goes first, on its own: a key the file refuses must not hold up the rest.
    SaveOwed();
    if (engine::PlayerPrefs::TransactionSaved(fn)) {
        ForgetSettled();
        return true;
    }
    engine::Log::Error(std::string("没有存下，不使用：") + what);
    Tell("value-notKept", "value.notKept");
    return false;
}

bool GameMain::KeepInt(const char* key, int value, const char* what) {
    // Granted while writes failed and used up before they worked: the file already holds
    // what the use leaves, and nothing is owed any more.
    if (owed_.count(key) && engine::PlayerPrefs::GetInt(key) == value) {
        owed_.erase(key);
        return true;
    }
    return StoreUse([&] { engine::PlayerPrefs::SetInt(key, value); }, what);
}

bool GameMain::UseReviveCredit() {
    if (reviveCredit <= 0) return false;
    const int left = reviveCredit - 1;
    if (!KeepInt(SaveKeys::ReviveCredit, left, "复活次数")) return false;
    reviveCredit = left;
    return true;
}

SaleBlock GameMain::WhyReviveCreditUnusable() {
    if (reviveCredit <= 0) return SaleBlock::Refused;
    const int left = reviveCredit - 1;
    if (owed_.count(SaveKeys::ReviveCredit) &&
        engine::PlayerPrefs::GetInt(SaveKeys::ReviveCredit) == left)
        return SaleBlock::None;
    engine::PrefStore* store = engine::PlayerPrefs::store();
    if (!store || engine::platform::StorageRefused()) return SaleBlock::Refused;
    if (store->CanSave({IntEntry(SaveKeys::ReviveCredit, left)})) return SaleBlock::None;
    return BlockOf(store->trouble());
}

bool GameMain::HasUnsaved() const {
    const engine::PrefStore* store = engine::PlayerPrefs::store();
    return !owed_.empty() || (store && store->persistent() && !store->saved());
}

bool GameMain::HasDoubleCoin() const {
    return doubleCoinGranted_ || engine::PlayerPrefs::GetString(SaveKeys::DoubleCoin) == "true";
}

namespace {

/// The state dump's "savedValue": what is owed to the file, whether anything waits to be
/// saved, and why nothing would be sold (as the store stands, without trying it).
nlohmann::json DumpSavedValue() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    const GameMain* g = rt ? rt->scene().FindObjectOfType<GameMain>() : nullptr;
    if (!g) return nullptr;
    const engine::PrefStore* store = engine::PlayerPrefs::store();
    SaleBlock sale = SaleBlock::None;
    if (!store || engine::platform::StorageRefused())
        sale = SaleBlock::Refused;
    else if (!store->persistent() || store->trouble() == engine::StorageTrouble::DiskFull ||
             store->trouble() == engine::StorageTrouble::WriteFailed)
        sale = BlockOf(store->trouble());
    return {{"owed", g->owedKeys()},
            {"unsaved", g->HasUnsaved()},
            {"sale", sale == SaleBlock::None ? "open" : GameMain::SaleBlockText(sale, false)}};
}

const engine::detail::StateDumpRegistrar kSavedValue("savedValue", DumpSavedValue);

}  // namespace
