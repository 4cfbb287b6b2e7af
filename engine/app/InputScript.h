// InputScript: timed input events read from a file, one JSON object per line:
//
//   {"at": 1.5, "tap": "btnShop"}     pointer down on the centre of the top-most active widget
//                                     of that name in that frame, up in the next
//   {"at": 2, "down": [270, 480]}     pointer down / "move" / "up" in window pixels
//   {"at": 3, "key": "back"}          the back key ("back") or the test key ("T")
//
// `at` is seconds of unscaled time since start. Kinds are a table: later parts add theirs
// with RegisterKind. Empty lines and lines starting with "#" or "//" are skipped. A script
// is a regular file of at most kMaxFileBytes; a line holds at most kLimits.maxLineBytes and
// nests at most kLimits.maxDepth deep.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/BoundedText.h"

namespace engine {

class InputScript {
public:
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;
    static constexpr TextLimits kLimits{32, 4096};

    /// What a kind does when its event is due. Returns false with `error` set when it cannot
    /// (a tap on a name no active widget has); `later` queues work for the next frame.
    struct Context {
        std::vector<std::function<void()>>* later;
    };
    using Action =
        std::function<bool(const nlohmann::json& value, Context& ctx, std::string& error)>;
    /// Checks a kind's value when the script is read; returns false with `error` set.
    using Validator = std::function<bool(const nlohmann::json& value, std::string& error)>;

    struct Event {
        double at = 0;
        int line = 0;
        std::string kind;
        nlohmann::json value;
    };

    /// Adds (or replaces) a kind of event.
    static void RegisterKind(const std::string& kind, Validator validate, Action act);
    static bool HasKind(const std::string& kind);

    /// Reads a script file. False with "<file>: cannot read the script: <why>" (missing, not
    /// a regular file, too large) or "<file>:<line>: <what>" in `error`.
    bool Load(const std::string& path, std::string& error);
    /// Reads script text (`label` names it in messages).
    bool Parse(const std::string& text, const std::string& label, std::string& error);

    /// Runs what the last frame queued for this one, then every event due by `now`
    /// (unscaled seconds), in order. False with "<file>:<line>: <what>" in `error` when an
    /// event fails; the events after it are not run.
    bool RunDue(double now, std::string& error);
    bool finished() const { return next_ >= events_.size() && later_.empty(); }
    const std::vector<Event>& events() const { return events_; }

private:
    std::string label_;
    std::vector<Event> events_;
    size_t next_ = 0;
    std::vector<std::function<void()>> later_;
};

}  // namespace engine
