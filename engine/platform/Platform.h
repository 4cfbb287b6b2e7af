// Platform: the few things that differ between the desktop build and the browser build,
// behind plain functions. On the desktop they are no-ops or defaults; in the browser they
// talk to the page (see web/shell.html for the page's side).
//
//   platform::Vibrate(30);          // the phone's motor, where the browser offers one
//   platform::PersistFiles();       // after a committed write: keep the data directory
#pragma once

#include <functional>
#include <string>

namespace engine::platform {

/// True in the WebAssembly build.
bool IsBrowser();

/// The data directory when none is given: the desktop's per-user folder, or the browser's
/// folder that the page keeps in its storage.
std::string DefaultDataDirectory();

/// Where the UI font is when the platform ships its own (the browser build's subset of the
/// CJK font); empty when the font is to be searched for.
std::string BundledFontPath();

/// The user's language as the system names it: on the desktop the first of LC_ALL,
/// LC_MESSAGES and LANG that is set ("zh_CN.UTF-8"), in the browser the page's first
/// preferred language ("en-US"); "" when none is known. Outside input: match it against
/// known languages, never build a path from it.
std::string PreferredLanguage();

/// Browser: tells the page which of the game's languages shows (its code, "en"), so that the
/// page's own texts follow it. Desktop: nothing.
void SetPageLanguage(const std::string& code);

/// Vibrates for `milliseconds` where the browser has a vibration call; nothing elsewhere.
void Vibrate(int milliseconds);

/// Browser: copies the data directory into the browser's persistent storage. Calls that come
/// while a copy is running are merged into one more copy after it. Desktop: nothing (files
/// are already on disk).
void PersistFiles();

/// Browser: how many copies were started and finished; the page's tests wait on these.
int persistStarted();
int persistFinished();

// --- the page's life cycle -------------------------------------------------------------------

/// Browser: tells the page whether a run is playing now (the page keeps the screen awake while
/// one does). Desktop: nothing.
void SetRunPlaying(bool playing);

/// Browser: after a committed write, lets the page ask the browser to keep its storage (once,
/// when the player has something to keep). Desktop: nothing.
void AskToKeepStorage();

/// What the game does when the page asks it to pause (the page was hidden, or the phone was
/// turned sideways): set by the game, called between frames. Replaces an earlier one; an empty
/// function removes it.
void SetPauseRequestHandler(std::function<void()> handler);
/// Calls the pause request handler, if any (the page's call, and tests).
void RequestPause();

/// Hands one analytics line (a JSON object's text) to the page: its console and, when the
/// page defines one, the function window.BallstreamAnalytics. Desktop: nothing.
void SendAnalyticsLine(const std::string& json);

/// Asks the page's host object to take a purchase: window.BallstreamHost.pay(price, name,
/// description, key). False when the page has no such object (logged by the caller).
bool PagePay(float price, const std::string& name, const std::string& description,
             const std::string& key);

}  // namespace engine::platform
