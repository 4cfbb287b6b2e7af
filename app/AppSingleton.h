// AppSingleton: the start-up object of the game scene and the composition root. Brings the
// process-wide services up in a fixed order (wiring what the lower layers ask of the higher
// ones: the network clock, the popups), waits for the panel templates, then readies the
// controller, the start menu, audio, the colour table and the line generator, and checks the
// daily sign-in.
#pragma once

#include "engine/core/Routine.h"
#include "framework/MonoSingleton.h"

class AppSingleton : public MonoSingleton<AppSingleton> {
    BS_COMPONENT(AppSingleton)
public:
    AppSingleton() = default;
    AppSingleton(const AppSingleton& o) : MonoSingleton<AppSingleton>(o) {}

    /// Network time, panel manager, event bus, pools, data caches; then OpenMnenue.
    void Awake() override;
    void Start() override {}

    /// Waits one frame at a time for the templates, then readies the game within one
    /// frame and schedules "SignIn" half a second of game time later.
    engine::Routine OpenMnenue();
    /// Opens the sign-in popup when a time request has finished and today has no sign-in.
    void SignIn();
    /// Runs a sign-in check that is due once the start menu is shown with no popup.
    void Update() override;

    /// Set by the app's --autostart: once start-up is over (the sign-in check half a second
    /// after the start menu opened), a run starts as the start menu's start button starts it.
    static inline bool autoStart = false;
    /// The music loop's volume against the effects.
    static constexpr float kMusicVolume = 0.45f;

private:
    /// Presses the start menu's start: prepares a run, opens the in-game display as the
    /// window (closing any popup) and starts the run.
    static void AutoStartRun();
    /// SignIn, when the start menu is the window and no popup covers it; otherwise it stays
    /// due.
    void TrySignInCheck();

    /// The start-up sign-in check is due and waits for the start menu.
    bool signInCheckDue_ = false;
};
