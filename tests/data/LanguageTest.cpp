// The language service over the test fixtures: the list of languages, the choice at start
// (session, saved, system), lookups with their fallbacks, numbers and prices, and a change of
// language reaching the texts on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/AppSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/res/AssetPaths.h"
#include "engine/ui/Text.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageSingleton.h"
#include "framework/data/QLanguageText.h"
#include "game/GameMain.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace engine;

namespace {

/// The variables the desktop reads the system's language from.
const char* const kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = AssetPaths::Root();
        AssetPaths::SetRoot(std::string(BALLSTREAM_TEST_FIXTURES) + "/data");
        for (const char* name : kLocaleVariables) {
            const char* v = std::getenv(name);
            savedEnv_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
        OpenStore();
        ResetSingletonsForTests();
    }
    void TearDown() override {
        ResetSingletonsForTests();
        PlayerPrefs::SetStore(nullptr);
        for (size_t i = 0; i < savedEnv_.size(); ++i) SetEnv(kLocaleVariables[i], savedEnv_[i]);
        AssetPaths::SetRoot(oldRoot_);
    }
    static void SetEnv(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    /// The system's locale: LC_ALL, LC_MESSAGES, LANG (unset when nullptr).
    static void Locale(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i)
            SetEnv(kLocaleVariables[i],
                   values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
    }
    /// A store on the same folder, as a new start of the game would open it.
    void OpenStore() {
        PlayerPrefs::SetStore(nullptr);
        store_.reset();
        store_.emplace(dir_.path());
        PlayerPrefs::SetStore(&*store_);
    }
    QLanguageSingleton* Start(const std::string& session = {}) {
        ResetSingletonsForTests();
        QLanguageSingleton* lang = QLanguageSingleton::Instance();
        lang->Init(session);
        return lang;
    }
    static std::string Code(QLanguageSingleton* lang) {
        return lang->Current() ? lang->Current()->code : "none";
    }

    Runtime rt;
    LogCapture log;
    prefs_test::TempDir dir_;
    std::optional<PrefStore> store_;

private:
    std::string oldRoot_;
    std::vector<std::optional<std::string>> savedEnv_;
};

}  // namespace

TEST_F(LanguageTest, TheListKeepsWellFormedLanguagesOnly) {
    QLanguageSingleton* lang = Start();
    ASSERT_EQ(lang->Languages().size(), 2u);
    EXPECT_EQ(lang->Languages()[0].code, "en");
    EXPECT_EQ(lang->Languages()[0].folder, "English");
    EXPECT_EQ(lang->Languages()[1].label, "中");
    EXPECT_EQ(lang->Languages()[1].name, "中文");
    // A number taken twice, a folder outside DateFile/, the number of "none", a bad number.
    for (const char* code : {"\"fr\"", "\"de\"", "\"none\"", "\"xx\""})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, code)) << code;
    // English has no Menu table: its file is missing, which is said with its path.
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "文件不存在，请查看文件路径是否有误！  English/Menu"));
}

TEST_F(LanguageTest, TheFirstStartFollowsTheSystemAndOnlyAChoiceIsSaved) {
    const struct {
        const char *all, *messages, *lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "zh"},
        {nullptr, nullptr, "zh_TW", "zh"},
        {nullptr, nullptr, "ZH", "zh"},
        {nullptr, nullptr, "zh-CN", "zh"},  // written with a dash, as browsers and BCP 47 do
        {nullptr, nullptr, "zh-Hans-CN", "zh"},
        {nullptr, "en-GB", "zh_CN", "en"},
        {nullptr, nullptr, "en_GB.UTF-8", "en"},
        {nullptr, nullptr, "fr_FR.UTF-8", "en"},  // not a game language: English
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {"", "", "zh_CN", "zh"},            // empty variables count as unset
        {"en_US", nullptr, "zh_CN", "en"},  // LC_ALL decides
        {nullptr, "zh_CN.UTF-8", "en_US", "zh"},
        {nullptr, "../../etc/passwd", nullptr, "en"},  // no path is ever made of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        Locale(c.all, c.messages, c.lang);
        EXPECT_EQ(Code(Start()), c.expected);
        EXPECT_FALSE(PlayerPrefs::HasKey("_keyLanguageType"));
    }

    // The player's choice is saved and wins over the system from then on.
    Locale(nullptr, nullptr, "zh_CN.UTF-8");
    QLanguageSingleton* lang = Start();
    lang->ChangeLanguageType(lang->NextLanguage());
    EXPECT_EQ(Code(lang), "en");
    OpenStore();  // flushed: a new start reads it
    EXPECT_EQ(PlayerPrefs::GetInt("_keyLanguageType", -1), 0);
    EXPECT_EQ(Code(Start()), "en");

    // A session's language is shown without touching the choice; one that names no
    // language is said and ignored.
    EXPECT_EQ(Code(Start("zh")), "zh");
    EXPECT_EQ(Code(Start("zh-CN")), "zh");
    EXPECT_EQ(Code(Start("zh-Hans-CN")), "zh");
    EXPECT_EQ(PlayerPrefs::GetInt("_keyLanguageType", -1), 0);
    EXPECT_EQ(Code(Start("xx")), "en");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "--lang xx names no language (en, zh)"));

    // A saved number that is no language falls back to the system's language.
    PlayerPrefs::SetInt("_keyLanguageType", 7);
    EXPECT_EQ(Code(Start()), "zh");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "saved value 7 is no language"));
    lang = QLanguageSingleton::Instance();
    lang->ChangeLanguageType(eLanguageType::None);  // not loaded: refused
    EXPECT_EQ(Code(lang), "zh");
}

TEST(LanguageTagTest, TheSessionOptionTakesCodesAndTagsAndNothingElse) {
    for (const char* tag : {"en", "zh", "zh-CN", "zh-Hans-CN", "en_GB", "ZH", "es-419"})
        EXPECT_TRUE(IsLanguageTag(tag)) << tag;
    for (const char* tag : {"", "../zh", "zh--CN", "zh-", "-zh", "zh.UTF-8", "zh/CN", "1zh",
                            "toolongcode", "zh CN", "zh-Hans-CN-x-private-use-tail-endings"})
        EXPECT_FALSE(IsLanguageTag(tag)) << tag;
}

TEST_F(LanguageTest, AMissingTextFallsBackToAnotherLanguageThenToItsKey) {
    Locale(nullptr, nullptr, "zh_CN");
    QLanguageSingleton* lang = Start();
    EXPECT_EQ(lang->GetText("farewell"), "再见");
    EXPECT_EQ(lang->GetText("menu.title"), "菜单");
    log.Clear();
    EXPECT_EQ(lang->GetText("only.english"), "Only here");
    EXPECT_EQ(lang->GetText("only.english"), "Only here");
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "Language: no Chinese text for \"only.english\", showing the English one"),
              1);
    EXPECT_EQ(lang->GetText("no.such.key"), "no.such.key");
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "Language: no text for \"no.such.key\" in any language, showing the key"),
              1);
    EXPECT_EQ(lang->MissingKeys(), (std::vector<std::string>{"only.english", "no.such.key"}));

    lang->ChangeLanguageType(eLanguageType::English);
    EXPECT_TRUE(lang->MissingKeys().empty());  // counted per language shown
    EXPECT_EQ(lang->GetText("menu.title"), "菜单");
    EXPECT_EQ(lang->MissingKeys(), (std::vector<std::string>{"menu.title"}));
}

TEST_F(LanguageTest, ArgumentsNumbersAndPricesTakeTheLanguagesForm) {
    Locale(nullptr, nullptr, "en_US");
    QLanguageSingleton* lang = Start();
    EXPECT_EQ(lang->Format("greeting", {"Ada"}), "Hello, Ada!");
    EXPECT_EQ(lang->Format("greeting", {}), "Hello, {0}!");  // a missing argument stays
    EXPECT_EQ(lang->FormatPrice(6.0f), "CN¥6");
    EXPECT_EQ(lang->FormatPrice(1.99f), "CN¥1.99");
    EXPECT_EQ(lang->FormatPrice(0.5f), "CN¥0.50");
    EXPECT_EQ(GameMain::CountShowChange(12345), "12.3K");
    EXPECT_EQ(GameMain::CountShowChange(9999), "9999");

    lang->ChangeLanguageType(eLanguageType::Chinese);
    EXPECT_EQ(lang->Format("greeting", {"Ada"}), "你好，Ada！");
    EXPECT_EQ(lang->FormatPrice(128.0f), "¥128");
    EXPECT_EQ(lang->FormatPrice(1.99f), "¥1,99");
    EXPECT_EQ(GameMain::CountShowChange(12345), "12,3千");
    EXPECT_EQ(GameMain::CountShowChange(1500000), "1,5百万");
}

TEST_F(LanguageTest, AChangeRewritesTheBoundTextsOnScreenAtOnceAndHiddenOnesWhenShown) {
    Locale(nullptr, nullptr, "en_US");
    QLanguageSingleton* lang = Start();
    GameObject* shown = rt.scene().CreateObject("shown");
    auto* title = shown->AddComponent<Text>();
    QLanguageText::Bind(title, "farewell");
    auto* price = rt.scene().CreateObject("price")->AddComponent<Text>();
    QLanguageText::BindPrice(price, 6.0f);
    GameObject* hidden = rt.scene().CreateObject("hidden");
    auto* later = hidden->AddComponent<Text>();
    QLanguageText::Bind(later, "greeting", {"Ada"});
    hidden->SetActive(false);
    EXPECT_EQ(title->text(), "Goodbye");
    EXPECT_EQ(price->text(), "CN¥6");

    lang->ChangeLanguageType(eLanguageType::Chinese);
    EXPECT_EQ(title->text(), "再见");
    EXPECT_EQ(price->text(), "¥6");
    EXPECT_EQ(later->text(), "Hello, Ada!");  // hidden: not rewritten yet
    hidden->SetActive(true);
    EXPECT_EQ(later->text(), "你好，Ada！");
    EXPECT_EQ(QLanguageText::KeyOf(later), "greeting");

    // What the state dump lists: the active texts that show something, with their keys.
    auto* unbound = rt.scene().CreateObject("number", &shown->transform())->AddComponent<Text>();
    unbound->SetText("42");
    rt.scene().CreateObject("blank", &shown->transform())->AddComponent<Text>();
    const nlohmann::json texts = QLanguageText::ShownTexts(shown);
    EXPECT_EQ(texts, nlohmann::json::parse(R"([{"name": "shown", "text": "再见", "key": "farewell"},
                                               {"name": "number", "text": "42"}])"));
}
