// The shipped texts: every language reads without a complaint, holds every key the others
// hold with the same placeholders, writes in its own language, and has a text for every key
// that the screens' templates, the code and the store's products ask for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/res/AssetPaths.h"
#include "framework/Singleton.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageSingleton.h"
#include "game/GameMain.h"
#include "game/Products.h"
#include "tests/data/ScriptCheck.h"

namespace fs = std::filesystem;

namespace {

/// The placeholders of a text, "{0}" and the like.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> out;
    static const std::regex placeholder(R"(\{\d+\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

/// Every "key" of a QLanguageText in the JSON tree `j`.
void TemplateKeys(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (j.value("type", "") == "QLanguageText" && j.contains("key")) out.insert(j["key"]);
        for (const auto& [k, v] : j.items()) TemplateKeys(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) TemplateKeys(v, out);
    }
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTests();
        lang = QLanguageSingleton::Instance();
        lang->Init("en");
    }
    void TearDown() override { ResetSingletonsForTests(); }
    engine::LogCapture log;  ///< made before Init, so that it sees the reading
    QLanguageSingleton* lang = nullptr;
};

}  // namespace

TEST_F(CatalogueTest, EveryLanguageHoldsTheSameKeysWithTheSamePlaceholdersInItsOwnWriting) {
    for (const engine::LogRecord& r : log.records())
        EXPECT_EQ(r.level, engine::LogLevel::Info) << r.message;
    ASSERT_EQ(lang->Languages().size(), 2u);
    const QTextCatalogue& english = *lang->_dicAllLanguage.at(eLanguageType::English);
    EXPECT_GT(english.size(), 100u);
    for (const QLanguageInfo& l : lang->Languages()) {
        SCOPED_TRACE(l.folder);
        const QTextCatalogue& texts = *lang->_dicAllLanguage.at(l.type);
        EXPECT_EQ(texts.size(), english.size());
        for (const auto& [key, text] : english) {
            const std::string* own = texts.Find(key);
            ASSERT_NE(own, nullptr) << key;
            EXPECT_EQ(Placeholders(*own), Placeholders(text)) << key;
        }
        for (const auto& [key, text] : texts) {
            EXPECT_FALSE(text.empty()) << key;
            // The number words are suffixes (12.3k), not words of the language.
            if (key.rfind("num.", 0) != 0) {
                EXPECT_TRUE(script_check::IsInLanguage(text, l.code)) << key << ": " << text;
            }
        }
    }
}

TEST_F(CatalogueTest, EveryKeyAskedForHasItsText) {
    std::set<std::string> keys;
    const fs::path root = engine::AssetPaths::Root();
    for (const char* folder : {"Prefabs", "Scenes"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.path().extension() == ".json")
                TemplateKeys(nlohmann::json::parse(std::ifstream(entry.path())), keys);
    EXPECT_GT(keys.size(), 60u);
    for (const std::string& k : QLanguageKey::All()) keys.insert(k);
    // The engine's storage notices, by the keys it raises them with.
    for (const char* notice :
         {"storage.damaged", "storage.salvaged", "storage.unreadable", "storage.readOnly",
          "storage.notAFile", "storage.diskFull", "storage.diskFullAtStart", "storage.writeFailed",
          "storage.browserRefused"}) {
        keys.insert(QLanguageKey::NoticeTitle(notice));
        keys.insert(QLanguageKey::NoticeBody(notice));
    }
    for (const char* notice : {"value.owed", "value.owedSaved", "value.notKept"}) {
        keys.insert(QLanguageKey::NoticeTitle(notice));
        keys.insert(QLanguageKey::NoticeBody(notice));
    }
    // Why nothing is for sale, on a screen and on a button.
    for (SaleBlock why : {SaleBlock::ReadOnly, SaleBlock::DiskFull, SaleBlock::Refused})
        for (bool shortForm : {false, true}) keys.insert(GameMain::SaleBlockText(why, shortForm));
    for (const Product& p : Products::All()) {
        keys.insert(QLanguageKey::ProductName(p.key));
        keys.insert(QLanguageKey::ProductDescription(p.key));
    }
    for (const QLanguageInfo& l : lang->Languages())
        for (const std::string& key : keys)
            EXPECT_TRUE(lang->_dicAllLanguage.at(l.type)->Contains(key)) << l.folder << ": " << key;
}
