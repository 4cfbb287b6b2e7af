// Loading the shipped panel templates one per frame, the root canvas, and the start-up
// stand-in that opens the start menu once loading is done.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "framework/Singleton.h"
#include "framework/ui/QUISingleton.h"
#include "ui/StartUICtr.h"

using namespace engine;

namespace {

class PanelLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTests(); }
    void TearDown() override { ResetSingletonsForTests(); }
    GameObject* MakeCanvas() {
        GameObject* go = rt.scene().CreateObject("Canvas");
        go->transform().MakeRect();
        go->AddComponent<Canvas>();
        return go;
    }
    Runtime rt;
};

}  // namespace

TEST_F(PanelLoadingTest, OneTemplatePerFrameAndTheFlagTurnsWithTheLast) {
    GameObject* canvas = MakeCanvas();
    LogCapture log;
    QUISingleton* ui = QUISingleton::Instance();
    ui->Init();
    EXPECT_EQ(ui->_canvas.get(), canvas->GetComponent<Canvas>());
    EXPECT_TRUE(ui->_dicAllPanelTemplate.empty());  // the start frame loads nothing
    for (size_t frame = 1; frame <= 10; ++frame) {
        rt.Advance(1);
        EXPECT_EQ(ui->_dicAllPanelTemplate.size(), frame);
        EXPECT_FALSE(ui->isLoadFinish) << frame;
    }
    rt.Advance(1);
    EXPECT_EQ(ui->_dicAllPanelTemplate.size(), 11u);
    EXPECT_TRUE(ui->isLoadFinish);
    rt.Advance(3);
    EXPECT_TRUE(ui->isLoadFinish);
    EXPECT_TRUE(ui->_dicAllPanel.empty());  // loading makes no panel
    for (const LogRecord& r : log.records()) EXPECT_NE(r.level, LogLevel::Error) << r.message;

    // Panels go under the canvas, keeping the template's local layout.
    StartUICtr* start = ui->TryGetUI<StartUICtr>();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->transform().parent(), &canvas->transform());
    EXPECT_EQ(start->transform().rect()->anchorMax, Vector2(1, 1));
}

TEST_F(PanelLoadingTest, WithoutCanvasPanelsStandAtTheRoot) {
    LogCapture log;
    QUISingleton* ui = QUISingleton::Instance();
    ui->Init();
    EXPECT_EQ(log.Count(LogLevel::Error, "请设置根画布"), 1);
    ui->LoadAllTemplate();
    EXPECT_EQ(ui->_dicAllPanelTemplate.size(), 11u);
    EXPECT_FALSE(ui->isLoadFinish);  // loading all at once leaves the flag alone
    StartUICtr* start = ui->ShowWindowPanel<StartUICtr>();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->transform().parent(), nullptr);
}
