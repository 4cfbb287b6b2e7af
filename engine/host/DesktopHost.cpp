// The desktop host: its player class, its activity, and the purchase answers by mode.
#include "engine/host/DesktopHost.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/host/HostActivity.h"
#include "engine/host/PayOverlay.h"
#include "engine/ui/Image.h"

namespace engine {

DesktopHost::DesktopHost(HostModule& module, HostMode mode)
    : module_(module), mode_(mode), alive_(std::make_shared<const char>('h')) {
    auto activity = std::make_shared<HostActivity>(
        &module_, alive_, [this](const std::vector<HostValue>& args) { return Pay(args); });
    playerClass_ = std::make_shared<HostPlayerClass>(std::move(activity));
}

DesktopHost::~DesktopHost() {
    // The module goes after the scene in a runtime's end; this is only a host replaced while
    // its overlay shows.
    DropOverlay();
}

void DesktopHost::DropOverlay() {
    if (GameObject* go = overlay_.get()) {
        // Hidden at once so that it takes no further press this frame; gone at frame end.
        go->SetActive(false);
        module_.runtime().scene().Destroy(go);
    }
    overlay_ = nullptr;
    shieldFrom_ = -1.0;
}

void DesktopHost::Tick() {
    if (shieldFrom_ < 0.0) return;
    GameObject* go = overlay_.get();
    const double t = (Time::realtimeSinceStartup() - shieldFrom_) / kShieldSeconds;
    if (!go || t >= 1.0) {
        DropOverlay();
        return;
    }
    if (Transform* dim = go->transform().Find("imgDim"))
        if (auto* img = dim->gameObject()->GetComponent<Image>()) {
            Color c = img->color();
            c.a = kPayOverlayDimAlpha * static_cast<float>(1.0 - t);
            img->SetColor(c);
        }
}

std::shared_ptr<HostClass> DesktopHost::FindClass(const std::string& name) {
    if (name == kHostPlayerClass) return playerClass_;
    Log::Warning("host: no class \"" + name + "\"");
    return nullptr;
}

HostValue DesktopHost::Pay(const std::vector<HostValue>& args) {
    HostPurchaseRequest rec;
    if (!ReadPayArguments(args, rec)) return false;
    Request r{module_.RecordRequest(rec), rec};
    Log::Info("host: purchase request \"" + rec.key + "\": " + FormatHostPrice(rec.price) + ", " +
              rec.name + ", " + rec.description);

    switch (mode_) {
        case HostMode::Confirm:
            Resolve(r, true);
            break;
        case HostMode::Cancel:
            Resolve(r, false);
            break;
        case HostMode::Ask:
            // An overlay that someone else destroyed (a scene change) leaves no answer to wait
            // for: its request counts as cancelled.
            if (showing_ && !overlay_) {
                showing_ = false;
                Resolve(current_, false);
            }
            waiting_.push_back(std::move(r));
            if (!showing_) ShowNext();
            break;
    }
    return true;
}

void DesktopHost::Resolve(const Request& r, bool confirmed) {
    module_.Settle(r.record, r.asked.key, confirmed);
}

void DesktopHost::ShowNext() {
    if (waiting_.empty()) return;
    DropOverlay();  // the fading one of the last answer
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    showing_ = true;
    module_.SetAnswer(current_.record, "asking");

    const HostPayTexts words = module_.PayTextsFor(current_.asked);
    PayOverlayContent content;
    content.title = words.title;
    content.question = words.question;
    content.description = words.description;
    content.confirmLabel = words.confirm;
    content.cancelLabel = words.cancel;
    std::weak_ptr<const char> alive = alive_;
    content.onConfirm = [this, alive] {
        if (!alive.expired()) Answer(true);
    };
    content.onCancel = [this, alive] {
        if (!alive.expired()) Answer(false);
    };
    Log::Info("host: asking the player: Pay " + FormatHostPrice(current_.asked.price) + " for " +
              current_.asked.name + "?");
    overlay_ = BuildPayOverlay(module_.runtime().scene(), kOverlayName, kConfirmButton,
                               kCancelButton, std::move(content));
}

void DesktopHost::Answer(bool confirmed) {
    if (!showing_) return;
    showing_ = false;
    if (GameObject* go = overlay_.get()) {
        // The card goes at once (no second answer); the dim stays a moment, taking presses.
        if (Transform* card = go->transform().Find("imgCard")) card->gameObject()->SetActive(false);
        shieldFrom_ = Time::realtimeSinceStartup();
    }
    Request r = std::move(current_);
    Resolve(r, confirmed);
    ShowNext();
}

}  // namespace engine
