// DesktopHost: a real, usable host application for desktop runs and tests. Its player class
// (kHostPlayerClass) holds a current activity that understands:
//   "login", "Check"                   accepted and logged; they return nothing
//   "Pay"(price, name, description, key)  a purchase: confirmed at once, cancelled at once,
//                                      or put to the player in an overlay (HostMode)
// A confirmed purchase posts the product key to the game through the HostModule (one result
// per confirmed purchase); a cancelled one posts the key as unpaid (PostCancel). Every request
// and answer is logged at information level and kept in the module's record.
//
// The overlay is a root canvas drawn above every other one: the screen dimmed, a card with
// "Pay <price> for <name>?", the description, and the buttons "btnPayConfirm" and
// "btnPayCancel". Requests that arrive while it is showing wait their turn. Once answered, the
// card goes at once and the dim fades out over kShieldSeconds of real time, still taking every
// press: the second tap of a double tap on a button never reaches the screen beneath.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostModule.h"

namespace engine {

class GameObject;

class DesktopHost : public HostApplication {
public:
    static constexpr const char* kOverlayName = "HostPayOverlay";
    static constexpr const char* kConfirmButton = "btnPayConfirm";
    static constexpr const char* kCancelButton = "btnPayCancel";
    /// How long the dim stays after an answer, catching presses (real seconds).
    static constexpr double kShieldSeconds = 0.4;

    DesktopHost(HostModule& module, HostMode mode);
    ~DesktopHost() override;

    std::shared_ptr<HostClass> FindClass(const std::string& name) override;

    HostMode mode() const { return mode_; }
    void SetMode(HostMode mode) { mode_ = mode; }

    /// The overlay on screen (asking, or fading out after an answer), or nullptr.
    GameObject* overlay() const { return overlay_.get(); }
    /// A request is on screen waiting for the player's answer.
    bool asking() const { return showing_; }
    /// Fades the answered overlay's dim and removes it when its time is up (each frame).
    void Tick();
    /// Requests waiting behind the one on screen.
    size_t waitingRequests() const { return waiting_.size(); }
    /// The player's answer to the request on screen (what the overlay's buttons call).
    /// Nothing when no request is showing.
    void Answer(bool confirmed);

    /// The activity's "Pay": checks and records the request, then answers it by the mode.
    HostValue Pay(const std::vector<HostValue>& args);

private:
    struct Request {
        size_t record = 0;  ///< index in the module's record
        HostPurchaseRequest asked;
    };

    void Resolve(const Request& r, bool confirmed);
    void ShowNext();
    /// Removes the overlay now, whether asking or fading.
    void DropOverlay();

    HostModule& module_;
    HostMode mode_;
    std::shared_ptr<HostClass> playerClass_;
    std::shared_ptr<const char> alive_;  ///< handles given out check it before use
    std::deque<Request> waiting_;
    bool showing_ = false;
    Request current_;
    Ref<GameObject> overlay_;
    double shieldFrom_ = -1.0;  ///< real time the answered overlay began to fade; < 0: none
};

}  // namespace engine
