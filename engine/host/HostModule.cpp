// The host module: result delivery between frames, the purchase record, the app's host mode,
// and the "host" script kind and the "purchases" state dump member.
#include "engine/host/HostModule.h"

#include <cstdio>

#include "engine/app/App.h"
#include "engine/app/InputScript.h"
#include "engine/app/StateDump.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/WebHost.h"
#include "engine/platform/Platform.h"

namespace engine {

// Chooses the host that answers purchases, records requests and results, and carries the answers
// back to the game. A purchase is recorded first and later settled by its index, which queues a
// paid or unpaid message. The queue is emptied at the start of a frame: each message goes to one
// named scene object, and whether it was taken joins the results. Scripted input posts into the
// same queue, and the state dump reads the record.
std::string HostValueText(const HostValue& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "void"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return FormatHostPrice(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    };
    return std::visit(Visitor{}, v);
}

const char* ToString(HostMode mode) {
    switch (mode) {
        case HostMode::Confirm:
            return "confirm";
        case HostMode::Cancel:
            return "cancel";
        case HostMode::Ask:
            return "ask";
    }
    return "confirm";
}

// Matches the exact lower-case words; on any other text `out` keeps its value, so the caller must
// check the return.
bool ParseHostMode(const std::string& text, HostMode& out) {
    if (text == "confirm")
        out = HostMode::Confirm;
    else if (text == "cancel")
        out = HostMode::Cancel;
    else if (text == "ask")
        out = HostMode::Ask;
    else
        return false;
    return true;
}

HostMode ResolveHostMode(const std::string& setting, bool headless) {
    HostMode mode = HostMode::Ask;
    const bool chosen = ParseHostMode(setting, mode);
    // An empty setting counts as not chosen and takes the default quietly; only a non-empty
    // unknown word, such as "Ask", is warned about.
    if (!chosen && !setting.empty())
        Log::Warning("host: unknown answer \"" + setting + "\", using the default");
    if (!chosen) return headless ? HostMode::Confirm : HostMode::Ask;
    return mode;
}

std::string FormatHostPrice(float price) {
    // The longest finite float needs 44 characters here: sign, 39 digits, point, two decimals and
    // the terminator.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(price));
    std::string s = buf;
    // Keep one decimal: "6.00" -> "6.0", "1.99" stays.
    while (s.size() >= 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

HostModule::HostModule(Runtime& rt) : rt_(rt) {
    if (platform::IsBrowser()) {
        auto web = std::make_unique<WebHost>(*this);
        // The plain pointer is taken before the move empties `web`; app_ owns the host and web_
        // only refers to it.
        web_ = web.get();
        app_ = std::move(web);
        Log::Info("host: the page's host, purchases are answered by the page");
        return;
    }
    // Stays Confirm when there is no current App, so purchases are then answered without an
    // overlay.
    HostMode mode = HostMode::Confirm;
    if (const App* app = App::Current())
        mode = ResolveHostMode(app->settings().host, app->settings().headless);
    auto desktop = std::make_unique<DesktopHost>(*this, mode);
    desktop_ = desktop.get();
    app_ = std::move(desktop);
    Log::Info(std::string("host: desktop host, purchases are answered by ") + ToString(mode));
}

HostModule::~HostModule() = default;

// Adds the module on the first call for a runtime, which also builds its host; later calls return
// the same one.
HostModule& HostModule::Of(Runtime& rt) {
    if (HostModule* m = rt.GetModule<HostModule>()) return *m;
    return rt.AddModule<HostModule>(rt);
}

void HostModule::SetApplication(std::unique_ptr<HostApplication> app) {
    // Replacing app_ destroys the previous host, so both typed pointers are set again right after.
    // Each becomes null when the new host is of another kind, and BeginFrame then skips the tick.
    app_ = std::move(app);
    desktop_ = dynamic_cast<DesktopHost*>(app_.get());
    web_ = dynamic_cast<WebHost*>(app_.get());
}

void HostModule::SetResultReceiver(const std::string& object, const std::string& method,
                                   const std::string& cancelMethod) {
    resultObject_ = object;
    resultMethod_ = method;
    cancelMethod_ = cancelMethod;
}

// Only queues the message; the game sees it when DeliverQueued next runs.
void HostModule::PostResult(const std::string& message) {
    Log::Info("host: result \"" + message + "\" sent to the game");
    queue_.push_back({message, true});
}

void HostModule::PostCancel(const std::string& key) {
    Log::Info("host: \"" + key + "\" ended unpaid; the game is told");
    queue_.push_back({key, false});
}

bool HostModule::SendMessage(const std::string& object, const std::string& method,
                             const std::string& message) {
    GameObject* go = rt_.scene().Find(object);
    if (!go) {
        Log::Warning("host: no active object \"" + object + "\" takes the message \"" + message +
                     "\"");
        return false;
    }
    // Components are asked in order and the first to accept ends the search, so one message is
    // handled at most once.
    for (const auto& c : go->components()) {
        auto* receiver = dynamic_cast<HostMessageReceiver*>(c.get());
        if (receiver && receiver->OnHostMessage(method, message)) return true;
    }
    Log::Warning("host: \"" + object + "\" has no method \"" + method + "\" for the message \"" +
                 message + "\"");
    return false;
}

void HostModule::BeginFrame(Runtime&) {
    if (desktop_) desktop_->Tick();
    DeliverQueued();
}

void HostModule::DeliverQueued() {
    if (queue_.empty()) return;
    // Receivers may post again (or buy again) while handling one; those wait a frame.
    std::vector<Queued> due;
    // The swap also keeps the loop valid: a post made by a receiver grows queue_, not the vector
    // being walked.
    due.swap(queue_);
    for (const Queued& q : due) {
        HostPurchaseResult r;
        r.message = q.message;
        r.paid = q.paid;
        // This is the frame of delivery, not the one in which the message was posted.
        r.frame = rt_.time().frameCount;
        // Delivery is tried once. A message that nobody takes is not queued again; it stays in the
        // results with delivered false.
        r.delivered = SendMessage(resultObject_, q.paid ? resultMethod_ : cancelMethod_, q.message);
        results_.push_back(std::move(r));
    }
}

HostPayTexts HostModule::PayTextsFor(const HostPurchaseRequest& request) const {
    return payTexts_ ? payTexts_(request) : DefaultPayTexts(request);
}

HostPayTexts HostModule::DefaultPayTexts(const HostPurchaseRequest& request) {
    HostPayTexts t;
    // A price of 6 and the name "Gold" give "Pay 6.0 for Gold?". The title and button labels keep
    // the values HostPayTexts starts with.
    t.question = "Pay " + FormatHostPrice(request.price) + " for " + request.name + "?";
    t.description = request.description;
    return t;
}

size_t HostModule::RecordRequest(HostPurchaseRequest request) {
    request.frame = rt_.time().frameCount;
    requests_.push_back(std::move(request));
    // The index is the handle for SetAnswer and Settle, so entries must not be removed or
    // reordered while a request is open.
    return requests_.size() - 1;
}

void HostModule::SetAnswer(size_t index, const std::string& answer) {
    // An index outside the record is ignored.
    if (index < requests_.size()) requests_[index].answer = answer;
}

// Closes a request in the record before queueing its message. Confirming "gold_300" marks it
// "confirmed" and queues that key as paid, which goes to resultMethod_; cancelling sends the same
// key to cancelMethod_.
void HostModule::Settle(size_t index, const std::string& key, bool confirmed) {
    SetAnswer(index, confirmed ? "confirmed" : "cancelled");
    Log::Info(std::string("host: purchase ") + (confirmed ? "confirmed" : "cancelled") + " \"" +
              key + "\"");
    if (confirmed)
        PostResult(key);
    else
        PostCancel(key);
}

// Requests and results are separate lists and do not pair up by position: a scripted message adds
// a result without a request, and an open request has no result yet.
nlohmann::json HostModule::PurchasesJson() const {
    nlohmann::json requests = nlohmann::json::array();
    for (const HostPurchaseRequest& r : requests_)
        requests.push_back({{"key", r.key},
                            {"price", r.price},
                            {"name", r.name},
                            {"description", r.description},
                            {"answer", r.answer},
                            {"frame", r.frame}});
    nlohmann::json results = nlohmann::json::array();
    for (const HostPurchaseResult& r : results_)
        results.push_back({{"message", r.message},
                           {"paid", r.paid},
                           {"delivered", r.delivered},
                           {"frame", r.frame}});
    return {{"calls", calls_}, {"requests", requests}, {"results", results}};
}

namespace {

// {"at": 2, "host": "gold_300"}: the host sends that paid result message (any text, keys
// outside the product table included), delivered at the start of the frame the event falls
// in. The game grants it only when it is waiting for that purchase: a scripted host can
// replay, forge or answer late, as a real one might.
const bool g_hostKind = [] {
    // Registration happens as a side effect of initialising the constant. The first callback
    // checks the value's type, which the second relies on when it reads the string.
    InputScript::RegisterKind(
        "host",
        [](const nlohmann::json& v, std::string& error) {
            if (v.is_string()) return true;
            error = "expected the result message as a string";
            return false;
        },
        [](const nlohmann::json& v, InputScript::Context&, std::string& error) {
            Runtime* rt = Runtime::CurrentOrNull();
            if (!rt) {
                error = "no running game to send the result to";
                return false;
            }
            // Creates the module if the game has not used it yet, so a script can post before any
            // purchase.
            HostModule::Of(*rt).PostResult(v.get<std::string>());
            return true;
        });
    return true;
}();

const detail::StateDumpRegistrar g_purchasesDump("purchases", [] {
    Runtime* rt = Runtime::CurrentOrNull();
    // Looks the module up without creating it, so taking a dump does not start a host.
    HostModule* m = rt ? rt->GetModule<HostModule>() : nullptr;
    if (m) return m->PurchasesJson();
    // Without a runtime or module the dump keeps the same three members, each an empty array.
    return nlohmann::json{{"calls", nlohmann::json::array()},
                          {"requests", nlohmann::json::array()},
                          {"results", nlohmann::json::array()}};
});

}  // namespace

}  // namespace engine
