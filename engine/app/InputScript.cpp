// Reading and running timed input scripts; the built-in kinds tap, down, move, up and key.
#include "engine/app/InputScript.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIHitTest.h"

namespace engine {
namespace {

// Turns script text into a time-ordered list of events and replays it into the input layer frame
// by frame. Parse passes each value through the validator of its kind, so a bad one is reported
// with its line before anything runs; RunDue later hands the same value to that kind's action.
// Both look kinds up in one shared table, so a kind must be registered before a script that uses
// it is parsed. Work that has to wait a frame goes through later_, which RunDue empties before it
// starts new events.
struct Kind {
    InputScript::Validator validate;
    InputScript::Action act;
};

// Writes `out` only on success: [1, 2, 3] or [1, "2"] returns false and leaves it untouched.
bool ReadPoint(const nlohmann::json& v, Vector2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

bool ValidatePoint(const nlohmann::json& v, std::string& error) {
    Vector2 p;
    if (ReadPoint(v, p)) return true;
    error = "expected [x, y] in window pixels";
    return false;
}

// Wraps an Input function as an action, so down, move and up share one body. ReadPoint's result
// can be ignored because Parse has already run ValidatePoint on the same value.
template <void (*Inject)(Vector2)>
bool InjectPoint(const nlohmann::json& v, InputScript::Context&, std::string&) {
    Vector2 p;
    ReadPoint(v, p);
    // Window pixels, as a real pointer gives them: they land in the view where the letterbox
    // shows that spot.
    Inject(Screen::WindowToView(p));
    return true;
}

bool KeyFromName(const std::string& name, KeyCode& out) {
    if (name == "back")
        out = KeyCode::Escape;
    else if (name == "T")
        out = KeyCode::T;
    else
        return false;
    return true;
}

// The table is built on first use, so a RegisterKind call from another file's static initialiser
// works whatever the initialisation order.
std::map<std::string, Kind>& Kinds() {
    static std::map<std::string, Kind> kinds = [] {
        std::map<std::string, Kind> k;
        k["tap"] = {[](const nlohmann::json& v, std::string& error) {
                        if (v.is_string() && !v.get<std::string>().empty()) return true;
                        error = "expected a widget name";
                        return false;
                    },
                    [](const nlohmann::json& v, InputScript::Context& ctx, std::string& error) {
                        const std::string name = v.get<std::string>();
                        Vector2 centre;
                        // Looked up when the event is due rather than at parse time, because the
                        // widget need only be active in that frame.
                        if (!UIHitTest::FindWidgetCentre(name, centre)) {
                            error = "no active widget named \"" + name + "\" to tap";
                            return false;
                        }
                        Input::InjectPointerDown(centre);
                        // The release waits for the next RunDue call, so press and release fall in
                        // different frames. It uses the captured point even if the widget has
                        // moved since.
                        ctx.later->push_back([centre] { Input::InjectPointerUp(centre); });
                        return true;
                    }};
        k["down"] = {ValidatePoint, InjectPoint<&Input::InjectPointerDown>};
        k["move"] = {ValidatePoint, InjectPoint<&Input::InjectPointerMove>};
        k["up"] = {ValidatePoint, InjectPoint<&Input::InjectPointerUp>};
        k["key"] = {[](const nlohmann::json& v, std::string& error) {
                        KeyCode key;
                        if (v.is_string() && KeyFromName(v.get<std::string>(), key)) return true;
                        error = "expected \"back\" or \"T\"";
                        return false;
                    },
                    [](const nlohmann::json& v, InputScript::Context&, std::string&) {
                        KeyCode key = KeyCode::None;
                        KeyFromName(v.get<std::string>(), key);
                        Input::InjectKey(key);
                        return true;
                    }};
        return k;
    }();
    return kinds;
}

}  // namespace

void InputScript::RegisterKind(const std::string& kind, Validator validate, Action act) {
    Kinds()[kind] = {std::move(validate), std::move(act)};
}

bool InputScript::HasKind(const std::string& kind) {
    return Kinds().count(kind) != 0;
}

// When the file cannot be read, Parse is not reached and a script loaded earlier stays in place.
bool InputScript::Load(const std::string& path, std::string& error) {
    std::string text, why;
    if (!ReadRegularFile(path, kMaxFileBytes, text, why)) {
        error = path + ": cannot read the script: " + why;
        return false;
    }
    return Parse(text, path, error);
}

bool InputScript::Parse(const std::string& text, const std::string& label, std::string& error) {
    label_ = label;
    events_.clear();
    next_ = 0;
    later_.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read. Clearing the events
    // means a script with one bad line runs none of its lines.
    auto fail = [&](const std::string& what) {
        error = label + ":" + std::to_string(lineNo) + ": " + what;
        events_.clear();
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
        line.erase(0, line.find_first_not_of(" \t\r"));
        // On a blank line the search gives npos, and npos + 1 wraps to 0, so this erase stays
        // valid and the line ends up empty.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
        size_t ignored = 0;
        if (std::string limit = CheckJsonText(line, kLimits, ignored); !limit.empty())
            return fail(limit);
        // With exceptions turned off, malformed JSON comes back as a discarded value and is
        // reported like any other bad line.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("expected one JSON object on the line");
        if (!j.contains("at") || !j.at("at").is_number() || j.at("at").get<double>() < 0)
            return fail("\"at\" must be a number of seconds, 0 or more");
        Event e;
        e.at = j.at("at").get<double>();
        e.line = lineNo;
        // The JSON object iterates in key order, not file order: a line with "tap" before "down"
        // is reported as "down" and "tap".
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "at") continue;
            if (!Kinds().count(it.key())) return fail("unknown kind \"" + it.key() + "\"");
            if (!e.kind.empty())
                return fail("one kind per line (\"" + e.kind + "\" and \"" + it.key() + "\")");
            e.kind = it.key();
            e.value = it.value();
        }
        if (e.kind.empty()) return fail("no event on the line");
        std::string why;
        if (!Kinds().at(e.kind).validate(e.value, why)) return fail(e.kind + ": " + why);
        events_.push_back(std::move(e));
    }
    // Events of the same moment keep the order of the file.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    return true;
}

bool InputScript::RunDue(double now, std::string& error) {
    std::vector<std::function<void()>> queued;
    // Swapping first leaves later_ empty, so whatever these functions or the actions below queue
    // waits for the next call instead of running in this one.
    queued.swap(later_);
    for (auto& fn : queued) fn();
    Context ctx{&later_};
    // The list is sorted, so the first event not yet due ends the loop. The tolerance absorbs
    // rounding in summed frame times: ten steps of 0.1 add up to just under 1.0, yet an event at 1
    // still runs.
    while (next_ < events_.size() && events_[next_].at <= now + 1e-9) {
        // next_ moves on before the action runs, so an event that fails is not tried again.
        const Event& e = events_[next_++];
        auto it = Kinds().find(e.kind);
        std::string why;
        if (it == Kinds().end() || !it->second.act(e.value, ctx, why)) {
            error = label_ + ":" + std::to_string(e.line) + ": " + e.kind + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace engine
