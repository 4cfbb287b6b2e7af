// PlayerPrefs: forwards every call to the store the app has set.
#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
// Shared by the calls below and null until SetStore hands a store over. It is read without a lock,
// so changing the store must not overlap a call that is using it.
PrefStore* g_store = nullptr;
}

void PlayerPrefs::SetStore(PrefStore* store) {
    g_store = store;
}
PrefStore* PlayerPrefs::store() {
    return g_store;
}

PrefStore* PlayerPrefs::Require(const char* operation) {
    // Logged on each call, not just the first: a read made before SetStore leaves its own line,
    // such as "PlayerPrefs.GetInt: no preference store set", and the caller carries on with the
    // null.
    if (!g_store) Log::Error(std::string("PlayerPrefs.") + operation + ": no preference store set");
    return g_store;
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    PrefStore* s = Require("GetInt");
    return s ? s->GetInt(key, defaultValue) : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    PrefStore* s = Require("GetFloat");
    return s ? s->GetFloat(key, defaultValue) : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    PrefStore* s = Require("GetString");
    return s ? s->GetString(key, defaultValue) : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    if (PrefStore* s = Require("SetInt")) s->SetInt(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    if (PrefStore* s = Require("SetFloat")) s->SetFloat(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    if (PrefStore* s = Require("SetString")) s->SetString(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    PrefStore* s = Require("HasKey");
    // Without a store the answer is false, as for a missing key; the logged error is what tells
    // the two apart.
    return s && s->HasKey(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    if (PrefStore* s = Require("DeleteKey")) s->DeleteKey(key);
}

void PlayerPrefs::DeleteAll() {
    if (PrefStore* s = Require("DeleteAll")) s->DeleteAll();
}

void PlayerPrefs::Save() {
    // Inside an open transaction the store only notes the flush and does it when the outermost
    // level ends.
    if (PrefStore* s = Require("Save")) s->Flush();
}

}  // namespace engine
