// The tuning in effect and the strict reader of tuning files.
#include "game/Tuning.h"

#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/BoundedText.h"

namespace {

// Holds the one tuning in effect and turns JSON text into a checked candidate for it. Load reads a
// file and hands its text to Parse, which builds a fresh Tuning and gives it out only if every key
// passes; neither touches the tuning in effect, so the caller must pass the result to Set.
// Current, Set and Reset share the static object here, which is built on first use and then
// assigned in place, so a reference from Current stays valid and shows later changes.
Tuning& Live() {
    static Tuning tuning;
    return tuning;
}

/// A number within [lo, hi] (finite), or an error naming the key.
bool ReadNumber(const nlohmann::json& v, const std::string& key, double lo, double hi, double& out,
                std::string& error) {
    if (!v.is_number()) {
        error = "\"" + key + "\" must be a number";
        return false;
    }
    const double d = v.get<double>();
    // Both bounds are allowed. NaN would pass the two comparisons, so finiteness is tested by
    // itself.
    if (!std::isfinite(d) || d < lo || d > hi) {
        std::ostringstream o;
        o << "\"" << key << "\" must lie between " << lo << " and " << hi;
        error = o.str();
        return false;
    }
    out = d;
    return true;
}

bool ReadInt(const nlohmann::json& v, const std::string& key, int lo, int hi, int& out,
             std::string& error) {
    // Only JSON integers pass: 3 is accepted, 3.0 is not.
    if (!v.is_number_integer()) {
        error = "\"" + key + "\" must be a whole number";
        return false;
    }
    // The range is checked in the wide type before narrowing; cast first, 4294967299 could turn
    // into 3 and pass as a valid row count.
    const long long n = v.get<long long>();
    if (n < lo || n > hi) {
        error =
            "\"" + key + "\" must lie between " + std::to_string(lo) + " and " + std::to_string(hi);
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

/// The dump's "tuning" member: which rule numbers are in effect.
nlohmann::json DumpTuning() {
    const Tuning& t = Tuning::Current();
    return {{"shipped", t.IsShipped()},
            {"strengthExponent", t.strengthExponent},
            {"reviveRows", t.reviveRows},
            {"speedPerLevel", t.speedPerLevel},
            {"KValue", t.KValue}};
}

// Registers the dump during static initialisation. DumpTuning reads the tuning when it is called,
// so a dump shows the values of that moment.
const engine::detail::StateDumpRegistrar kRegistrar("tuning", DumpTuning);

}  // namespace

const Tuning& Tuning::Current() {
    return Live();
}

void Tuning::Set(const Tuning& tuning) {
    Live() = tuning;
}

void Tuning::Reset() {
    Live() = Tuning{};
}

bool Tuning::IsShipped() const {
    // Compares with a default-constructed Tuning, so the shipped numbers are written down only in
    // the field initialisers. A new field has to be added to this test by hand.
    const Tuning shipped;
    return strengthExponent == shipped.strengthExponent && reviveRows == shipped.reviveRows &&
           speedPerLevel == shipped.speedPerLevel && KValue.empty() &&
           firstLevel == shipped.firstLevel;
}

float Tuning::BallSpeedOf(int level) const {
    // Exact comparison is intended: the shipped step keeps its own formula and thus its rounding,
    // and 0.1 from a file becomes the same float. Level 11 gives 1.1 + 12.4 = 13.5 as shipped;
    // with a step of 0.4 it gives 12.5 + 10 * 0.4 = 16.5.
    if (speedPerLevel == Tuning{}.speedPerLevel)
        return static_cast<float>(level) * speedPerLevel + kShippedSpeedBase;
    return kLevelOneBallSpeed + static_cast<float>(level - 1) * speedPerLevel;
}

bool Tuning::Parse(const std::string& text, Tuning& out, std::string& error) {
    // With exceptions switched off, malformed text comes back as a discarded value and is refused
    // like any other non-object.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "expected one JSON object";
        return false;
    }
    // Starts from the shipped numbers, not from the tuning in effect, so a key left out means its
    // shipped value.
    Tuning t;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        bool ok = true;
        if (key == "strengthExponent") {
            ok = ReadNumber(v, key, 0.1, 1.0, t.strengthExponent, error);
        } else if (key == "reviveRows") {
            ok = ReadInt(v, key, 0, 9, t.reviveRows, error);
        } else if (key == "speedPerLevel") {
            double d = 0;
            ok = ReadNumber(v, key, 0.01, 2.0, d, error);
            if (ok) t.speedPerLevel = static_cast<float>(d);
        } else if (key == "KValue") {
            if (!v.is_array() || v.size() != 12) {
                error = "\"KValue\" must be a list of 12 numbers";
                return false;
            }
            for (const nlohmann::json& k : v) {
                double d = 0;
                if (!ReadNumber(k, "KValue", 0.01, 100.0, d, error)) return false;
                t.KValue.push_back(static_cast<float>(d));
            }
        } else if (key == "//") {
            ok = v.is_string();  // a comment
            if (!ok) error = "a comment (\"//\") must be a string";
        } else {
            error = "unknown key \"" + key + "\"";
            return false;
        }
        if (!ok) return false;
    }
    out = t;
    return true;
}

bool Tuning::Load(const std::string& path, Tuning& out, std::string& error) {
    // Tuning files are a few lines; anything large (or a pipe, a device) is not one.
    std::string text, why;
    if (!engine::ReadRegularFile(path, 64 * 1024, text, why)) {
        // The choice of message depends on the reason beginning with "larger than", so it is tied
        // to the wording ReadRegularFile uses.
        error =
            path + (why.rfind("larger than", 0) == 0 ? ": too large for a tuning file (" + why + ")"
                                                     : ": cannot read the tuning file: " + why);
        return false;
    }
    if (!Parse(text, out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}
