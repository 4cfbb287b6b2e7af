// BrowserPage: the game's side of the browser page. In the browser the back navigation (and
// Escape) is not the desktop's back key: a run pauses, an open popup closes as its close
// button would, and on the start menu the quit popup asks (its confirm saves and the page
// shows its end card with a button to play again); there is no double press that quits. The
// page's requests to pause (hidden, turned sideways) pause a run that plays, and the page is
// told whether a run plays (it keeps the screen awake meanwhile). On the desktop it does
// nothing: the game controller's back key keeps its own rules there.
//
// In the scene on its own object: {"type": "BrowserPage"}; tests turn it on with SetActive.
#pragma once

#include "engine/core/Component.h"

class BrowserPage : public engine::Component {
    BS_COMPONENT(BrowserPage)
public:
    /// The button that closes each popup, tried in this order, of the popup on top.
    static constexpr const char* kCloseButtons[] = {"btnClose", "btnCancle"};

    /// True where the page's rules apply (the browser build; tests set it).
    bool browser = false;

    /// One back press: pause the run, close the top popup, or ask to quit from the start menu.
    /// False when there is nothing for it to do on this screen.
    bool Back();
    /// Pauses the run if one is playing (the pause popup opens); false otherwise.
    bool PauseRun();
    /// True while a run plays: the in-game display without a popup, the game time running.
    static bool RunPlaying();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool reportedPlaying_ = false;
};
