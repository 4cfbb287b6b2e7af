// Notices: a short word to the player about something they cannot see (progress that cannot
// be saved, a service that is down), in the game's look: a navy card with a gold mark that
// slides in below the top bar, over every panel but under a purchase question, and goes
// when tapped ("btnNotice") or after kShowSeconds of real time. It never blocks the game:
// presses elsewhere go on to what lies below.
//
// Any part may raise one; each id is shown once per run, so a failure that repeats is told
// once. Notices raised while one is on screen wait their turn.
//
//   NoticeModule::Of(rt).Raise("storage", {"无法保存进度", "Progress cannot be saved", why});
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {

class GameObject;

struct NoticeText {
    std::string title;  ///< the headline, in the game's language ("无法保存进度")
    std::string latin;  ///< the headline in English, smaller below it; none when empty
    std::string body;   ///< what happened and what it means, one or two short lines
    /// What the notice is known as to a game that speaks several languages ("storage.damaged"):
    /// its words source (SetWordsSource) finds the player's words by it. Empty: none.
    std::string key = {};
    /// What fills the "{0}", "{1}" ... of the words found by `key` (counts, names).
    std::vector<std::string> args = {};
};

class NoticeModule : public Module {
public:
    static constexpr const char* kCardName = "NoticeCard";    ///< the card's own canvas
    static constexpr const char* kCloseButton = "btnNotice";  ///< the card, which a tap takes away
    static constexpr double kShowSeconds = 8.0;
    /// Above every panel and popup of the game, under the purchase question (1000).
    static constexpr int kSortingOrder = 900;

    /// The runtime's notice module, added on first use.
    static NoticeModule& Of(Runtime& rt);

    /// Shows `text` under `id`: false, and nothing shown, when `id` was raised before in this
    /// run. The card appears at the end of the frame (or after the one on screen).
    bool Raise(const std::string& id, NoticeText text);
    /// Takes the notice on screen away (what a tap on it does).
    void Dismiss();
    /// Where a notice's words on the card come from: `source` gets the notice as raised and
    /// gives what the card says (a game puts it in the player's language). Without a source
    /// the card says what was raised. The log and State() keep the words as raised.
    void SetWordsSource(std::function<NoticeText(const NoticeText&)> source) {
        wordsSource_ = std::move(source);
    }
    /// The notice card's canvas object on screen, or nullptr.
    GameObject* card() const { return card_.get(); }
    /// Every notice raised, in order: {"id", "title", "latin", "body", "state"} with state
    /// "waiting", "showing" or "done".
    nlohmann::json State() const;

    void LateFrame(Runtime& rt) override;

private:
    struct Entry {
        std::string id;
        NoticeText text;
        std::string state = "waiting";
    };
    void Show(Runtime& rt, Entry& entry);

    std::vector<Entry> raised_;
    std::set<std::string> ids_;
    size_t next_ = 0;  ///< the first entry not yet shown
    Ref<GameObject> card_;
    Ref<GameObject> slider_;  ///< the part of the card that slides in
    double shownAt_ = 0.0;
    bool dismissed_ = false;
    std::function<NoticeText(const NoticeText&)> wordsSource_;
};

}  // namespace engine
