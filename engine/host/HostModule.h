// HostModule: the runtime's link to the host application. It owns the host (the desktop
// stand-in unless a test installs another), queues the messages the host sends back to the
// game and delivers them at the start of a frame, before any game code of that frame runs,
// and keeps a record of the purchase requests and results of this process for the state
// dump ("purchases").
//
// Results are addressed like a host addresses the game: a scene object by name and a method
// by name. By default they go to the object "SDKManager": a paid purchase to the method
// "GetPayMessgae", one that ended unpaid (cancelled, failed) to "GetPayCancel", each with the
// product key as the message; a bridge may move them with SetResultReceiver.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/host/HostBridge.h"

namespace engine {

class DesktopHost;
class WebHost;

/// How the desktop host answers a purchase: confirm it at once, cancel it at once, or ask
/// the player in an overlay.
enum class HostMode { Confirm, Cancel, Ask };

const char* ToString(HostMode mode);
/// "confirm", "cancel" or "ask"; false for anything else.
bool ParseHostMode(const std::string& text, HostMode& out);
/// The mode for the app's `--host` setting: "confirm" and "cancel" as given; "ask" shows the
/// overlay with a window. Headless there is no player to answer, so an unset choice ("") is
/// confirm there; while the settings' default is itself "ask", an "ask" headless cannot be
/// told apart from no choice and is confirm too.
HostMode ResolveHostMode(const std::string& setting, bool headless);

/// A price as the host shows it: at least one decimal, at most two ("6.0", "1.99").
std::string FormatHostPrice(float price);

/// One purchase request that reached the host.
struct HostPurchaseRequest {
    std::string key;
    float price = 0.0f;
    std::string name;
    std::string description;
    std::string answer = "pending";  ///< "pending", "asking", "confirmed" or "cancelled"
    int64_t frame = 0;               ///< frame count when the request arrived
};

/// What the desktop host's purchase overlay says about one request. The defaults are the
/// host's own words; a game that speaks other languages sets a source (SetPayTextSource).
struct HostPayTexts {
    std::string title = "Purchase";
    std::string question;     ///< "Pay 6.0 for 300金币?"
    std::string description;  ///< the request's description
    std::string confirm = "Confirm";
    std::string cancel = "Cancel";
};

/// One result message the host sent to the game.
struct HostPurchaseResult {
    std::string message;
    bool paid = true;        ///< a paid purchase; false: the purchase ended unpaid
    bool delivered = false;  ///< a receiver took it
    int64_t frame = 0;       ///< frame count when it was delivered
};

class HostModule : public Module {
public:
    static constexpr const char* kDefaultResultObject = "SDKManager";
    static constexpr const char* kDefaultResultMethod = "GetPayMessgae";
    static constexpr const char* kDefaultCancelMethod = "GetPayCancel";

    /// The desktop host, in the mode that the running app's settings choose (confirm when
    /// no app runs: tests); in the browser, the page's host (WebHost).
    explicit HostModule(Runtime& rt);
    ~HostModule() override;

    /// The module of `rt`, added to it on first use. Do not make the first call from inside
    /// a module's callback (a button click during input): the runtime walks its module list
    /// then. A bridge's Start is a safe place.
    static HostModule& Of(Runtime& rt);

    Runtime& runtime() { return rt_; }
    HostApplication& application() { return *app_; }
    /// The desktop host, or nullptr when another host was installed.
    DesktopHost* desktop() { return desktop_; }
    /// The browser's host (the browser build's default), or nullptr.
    WebHost* web() { return web_; }
    /// Installs another host (tests: a host without an activity). Handles taken from the
    /// old host stop working.
    void SetApplication(std::unique_ptr<HostApplication> app);

    /// Where results go from now on: paid ones to `method`, unpaid ones to `cancelMethod`.
    void SetResultReceiver(const std::string& object, const std::string& method,
                           const std::string& cancelMethod = kDefaultCancelMethod);
    const std::string& resultObject() const { return resultObject_; }
    const std::string& resultMethod() const { return resultMethod_; }
    const std::string& cancelMethod() const { return cancelMethod_; }

    /// Queues a paid purchase's result message for the game; it is delivered at the start of
    /// the next frame (of this frame, when the frame's input step is still running).
    void PostResult(const std::string& message);
    /// Queues the news that the purchase of `key` ended unpaid, delivered like a result.
    void PostCancel(const std::string& key);
    /// Ends the recorded request `index` for `key` as the player answered: notes the answer,
    /// logs it and queues the result (paid) or the cancel for the game.
    void Settle(size_t index, const std::string& key, bool confirmed);
    /// Where the desktop host's overlay takes its words from; an empty source gives the
    /// host's own (HostPayTexts' defaults).
    void SetPayTextSource(std::function<HostPayTexts(const HostPurchaseRequest&)> source) {
        payTexts_ = std::move(source);
    }
    /// The overlay's words for `request`.
    HostPayTexts PayTextsFor(const HostPurchaseRequest& request) const;
    /// The host's own words for `request`: "Pay 6.0 for 300金币?" and its description.
    static HostPayTexts DefaultPayTexts(const HostPurchaseRequest& request);

    /// Results queued and not yet delivered.
    size_t pendingResults() const { return queue_.size(); }
    /// Sends `message` to the method `method` of the active object named `object` now.
    /// False (logged) when no such object or no receiver of that method exists.
    bool SendMessage(const std::string& object, const std::string& method,
                     const std::string& message);

    /// Delivers the queued results.
    void BeginFrame(Runtime& rt) override;
    /// Delivers the queued results now, between frames: a page about to be hidden or closed
    /// grants (and stores) a purchase the host has just confirmed rather than leave it for a
    /// frame that may never come.
    void DeliverQueued();

    // --- record of this process ------------------------------------------------------
    /// Names every method called on a host object, in order.
    void RecordCall(const std::string& method) { calls_.push_back(method); }
    /// Adds a purchase request; returns its index for SetAnswer.
    size_t RecordRequest(HostPurchaseRequest request);
    void SetAnswer(size_t index, const std::string& answer);
    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<HostPurchaseRequest>& requests() const { return requests_; }
    const std::vector<HostPurchaseResult>& results() const { return results_; }
    /// {"calls": [...], "requests": [{key, price, name, description, answer, frame}],
    ///  "results": [{message, paid, delivered, frame}]}
    nlohmann::json PurchasesJson() const;

private:
    Runtime& rt_;
    std::unique_ptr<HostApplication> app_;
    DesktopHost* desktop_ = nullptr;
    WebHost* web_ = nullptr;
    std::string resultObject_ = kDefaultResultObject;
    std::string resultMethod_ = kDefaultResultMethod;
    std::string cancelMethod_ = kDefaultCancelMethod;
    struct Queued {
        std::string message;
        bool paid = true;
    };
    std::vector<Queued> queue_;
    std::vector<std::string> calls_;
    std::vector<HostPurchaseRequest> requests_;
    std::vector<HostPurchaseResult> results_;
    std::function<HostPayTexts(const HostPurchaseRequest&)> payTexts_;
};

}  // namespace engine
