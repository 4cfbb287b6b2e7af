// GamePopups: the popups that the game controller asks for on the event bus, opened here in
// the UI layer (the controller lies below the screens and never opens one itself): the revive
// offer a second after a failed run, and the quit popup of the back key.
#pragma once

struct GamePopups {
    /// Subscribes the openers: EventName::OfferRevive opens RestarUICtr and
    /// EventName::AskQuit opens QuitUICtr, both as popups. Start-up calls it once the bus is
    /// up (the bus's Init drops earlier subscriptions).
    static void Subscribe();
    static void OpenRestarUI();
    static void OpenQuitUI();
};
