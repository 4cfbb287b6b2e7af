// The browser's host: purchases through the page's host object.
#include "engine/host/WebHost.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/host/HostActivity.h"
#include "engine/platform/Platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

// Passes the game's purchase requests to the web page and matches the page's later answers to
// them. Pay records a request, forwards it and, once the page takes it, puts it on a waiting list;
// Answer takes it off and settles it through the module, which queues the news for the game. The
// exported function at the end is the page's way into Answer.
WebHost::WebHost(HostModule& module, Forward forward)
    : module_(module), forward_(std::move(forward)), alive_(std::make_shared<const char>('w')) {
    if (!forward_)
        forward_ = [](const HostPurchaseRequest& r) {
            return platform::PagePay(r.price, r.name, r.description, r.key);
        };
    // The lambda holds a plain this, which is why the activity also gets alive_: it expires with
    // the host.
    auto activity = std::make_shared<HostActivity>(
        &module_, alive_, [this](const std::vector<HostValue>& args) { return Pay(args); });
    playerClass_ = std::make_shared<HostPlayerClass>(std::move(activity));
}

std::shared_ptr<HostClass> WebHost::FindClass(const std::string& name) {
    if (name == kHostPlayerClass) return playerClass_;
    Log::Warning("host: no class \"" + name + "\"");
    return nullptr;
}

HostValue WebHost::Pay(const std::vector<HostValue>& args) {
    HostPurchaseRequest rec;
    if (!ReadPayArguments(args, rec)) return false;
    rec.answer = "asking";
    const size_t record = module_.RecordRequest(rec);
    Log::Info("host: purchase request \"" + rec.key + "\": " + FormatHostPrice(rec.price) + ", " +
              rec.name + ", " + rec.description);
    if (!forward_(rec)) {
        Log::Warning("host: the page has no host to take the purchase \"" + rec.key +
                     "\"; it is cancelled");
        // SetAnswer, not Settle: no cancel message is queued, and the caller learns of the failure
        // from the returned false.
        module_.SetAnswer(record, "cancelled");
        return false;
    }
    waiting_.push_back({record, rec.key});
    return true;
}

bool WebHost::Answer(const std::string& key, bool confirmed) {
    // New requests join at the back, so the first match is the oldest: with "gold_300" waiting as
    // records 0 and 2, the first answer settles 0.
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [&](const Waiting& w) { return w.key == key; });
    if (it == waiting_.end()) {
        Log::Warning("host: an answer for \"" + key + "\" came with no request waiting; ignored");
        return false;
    }
    // The index is copied because erase invalidates the iterator. Erasing before Settle keeps a
    // repeated answer from settling the same request again.
    const size_t record = it->record;
    waiting_.erase(it);
    module_.Settle(record, key, confirmed);
    return true;
}

}  // namespace engine

#ifdef __EMSCRIPTEN__
/// The page's answer to a purchase: its product key and 1 (paid) or 0 (cancelled).
extern "C" EMSCRIPTEN_KEEPALIVE int bs_host_answer(const char* key, int confirmed) {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    if (!rt || !key) return 0;
    engine::WebHost* host = engine::HostModule::Of(*rt).web();
    if (!host) return 0;
    return host->Answer(key, confirmed != 0) ? 1 : 0;
}
#endif
