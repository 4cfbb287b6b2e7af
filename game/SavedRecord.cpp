// SavedRecord: range-checked reads of the saved numbers.
#include "game/SavedRecord.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace SavedRecord {

namespace {

// The one warning of both readers: it names the key, the number found and the number used instead.
// It only logs; the stored value stays as it is.
void Repaired(std::string_view key, int stored, int used) {
    engine::Log::Warning("存档数值超出范围：" + std::string(key) + " = " + std::to_string(stored) +
                         "，按 " + std::to_string(used) + " 读取");
}

}  // namespace

// A missing key returns `absent` untouched, even when that lies outside [lo, hi]. With lo 1 and hi
// 50, a stored -3 gives 1 and 70 gives 50.
int ReadClamped(std::string_view key, int lo, int hi, int absent) {
    if (!engine::PlayerPrefs::HasKey(key)) return absent;
    const int v = engine::PlayerPrefs::GetInt(key, absent);
    const int sound = v < lo ? lo : v > hi ? hi : v;
    if (sound != v) Repaired(key, v, sound);
    return sound;
}

// A number out of range falls to 0, not to the nearest item: with count 9, a stored 9 gives 0
// rather than 8. A missing key reads as 0 too, without a warning.
int ReadChoice(std::string_view key, int count) {
    const int v = engine::PlayerPrefs::GetInt(key, 0);
    if (v >= 0 && v < count) return v;
    Repaired(key, v, 0);
    return 0;
}

}  // namespace SavedRecord
