// One game per save on the desktop: a second copy with a window on a data folder that another
// copy holds shows the game's card saying so, in the player's language, reads and writes
// nothing of the save, and quits from its button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIHitTest.h"
#include "framework/Singleton.h"
#include "tests/prefs/PrefsTestSupport.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TextOf(engine::Runtime& rt, const char* name) {
    engine::GameObject* go = rt.scene().Find(name);
    engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string();
}

}  // namespace

TEST(OneGamePerSaveTest, ASecondCopyWithAWindowSaysTheGameIsOpenAndQuitsWithoutWriting) {
    const struct {
        const char* language;
        const char* title;
    } cases[] = {{"en", "Ballstream is already open"}, {"zh", "游戏已经打开了"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        prefs_test::TempDir dir;
        engine::PrefStore first(dir.path());
        ASSERT_TRUE(first.SetInt("playerStar", 1800));
        const std::string before = ReadAll(dir.storeFile());

        ResetSingletonsForTests();
        engine::AppSettings s;
        s.headless = false;  // SDL's dummy video driver: a window nobody sees
        s.dataDir = dir.path();
        s.language = c.language;
        {
            engine::App app(s);
            ASSERT_TRUE(app.Start()) << app.error();
            for (int i = 0; i < 5; ++i) ASSERT_TRUE(app.RunFrame());
            EXPECT_EQ(TextOf(app.runtime(), "txtTitle"), c.title);
            EXPECT_EQ(app.runtime().scene().Find("GameMain"), nullptr);  // no game behind it
            engine::Vector2 at;
            ASSERT_TRUE(engine::UIHitTest::FindWidgetCentre("btnQuit", at));
            engine::Input::InjectPointerDown(at);
            app.RunFrame();
            engine::Input::InjectPointerUp(at);
            bool running = true;
            for (int i = 0; i < 5 && running; ++i) running = app.RunFrame();
            EXPECT_FALSE(running) << "the quit button ends the copy";
            EXPECT_EQ(app.Finish(), 1);
            EXPECT_NE(app.error().find("in use by another copy"), std::string::npos);
        }
        ResetSingletonsForTests();
        EXPECT_EQ(ReadAll(dir.storeFile()), before);
        EXPECT_FALSE(std::filesystem::exists(dir.file("analytics.jsonl")));
    }
}
