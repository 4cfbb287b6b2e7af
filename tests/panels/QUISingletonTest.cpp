// The panel manager: windows, the popup stack, panel creation and the lookups of QUIBase.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/Singleton.h"
#include "framework/ui/QUISingleton.h"

using namespace engine;

namespace {

// Tests the panel manager with small recording panels in place of real screens. Each panel class
// appends its Init, Enter and Exit calls to the one list held here, and the fixture gives the
// manager a hand-made template for each class it may open. A test performs a step, takes the
// recorded calls and compares their order, then checks the manager's window and popup records. The
// list is static and outlives a test, so SetUp clears it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

/// A panel that records its lifecycle calls as "<name>.<call>". A test may hook one
/// Enter or Exit: the hook runs once, after the call is recorded.
template <class Self>
class RecordingPanel : public QUIPanel {
public:
    // Being static in a class template, each panel class has its own pair: a hook set on PopA
    // never runs for PopB. A hook can also be set before the manager has made the panel.
    static inline std::function<void()> onEnter, onExit;
    void Init() override { Calls().push_back(std::string(Self::StaticTypeName()) + ".Init"); }
    void End() override {}
    void Enter() override {
        // The base call and the record come before the hook, so panels opened by the hook appear
        // later in the list than this Enter.
        QUIPanel::Enter();
        Calls().push_back(std::string(Self::StaticTypeName()) + ".Enter");
        // The exchange empties the hook before running it. Otherwise an Enter caused by the hook
        // itself, or by a later case, could run it again.
        if (auto hook = std::exchange(onEnter, nullptr)) hook();
    }
    void Exit() override {
        QUIPanel::Exit();
        Calls().push_back(std::string(Self::StaticTypeName()) + ".Exit");
        if (auto hook = std::exchange(onExit, nullptr)) hook();
    }
};

// The class passes itself as template argument, which gives RecordingPanel the right type name and
// a separate pair of hooks. The copy constructor hands the source on to the recording base.
#define TEST_PANEL(Name)                                 \
    class Name : public RecordingPanel<Name> {           \
        BS_COMPONENT(Name)                               \
    public:                                              \
        Name() = default;                                \
        Name(const Name& o) : RecordingPanel<Name>(o) {} \
    };
// NoTemplate is neither registered nor given a template, so the manager has nothing to make it
// from.
TEST_PANEL(WinA)
TEST_PANEL(WinB)
TEST_PANEL(PopA)
TEST_PANEL(PopB)
TEST_PANEL(NoTemplate)
// Opening by OpenPanel names a panel class by its registered key, as screens do.
BS_REGISTER_COMPONENT(WinA);
BS_REGISTER_COMPONENT(WinB);
BS_REGISTER_COMPONENT(PopA);
BS_REGISTER_COMPONENT(PopB);

class PanelManagerTest : public ::testing::Test {
protected:
    // The reset comes before Instance(), or ui could point to a manager that the reset then
    // destroys.
    void SetUp() override {
        ResetSingletonsForTests();
        Calls().clear();
        ui = QUISingleton::Instance();
        AddTemplate<WinA>();
        AddTemplate<WinB>();
        AddTemplate<PopA>();
        AddTemplate<PopB>();
    }
    // Runs before the fixture's members are destroyed, so the manager is reset while the templates
    // it points to still exist.
    void TearDown() override { ResetSingletonsForTests(); }

    // Takes the place of template loading: the manager's dictionary gets a plain pointer keyed by
    // type, while the templates vector keeps ownership.
    template <class T>
    void AddTemplate() {
        std::unique_ptr<GameObject> tpl = std::make_unique<GameObject>(T::StaticTypeName());
        tpl->AddComponent<T>();
        // The pointer is taken before the move; moving the unique_ptr leaves the object at the
        // same address.
        ui->_dicAllPanelTemplate[typeid(T)] = tpl.get();
        templates.push_back(std::move(tpl));
    }
    // Hands over the calls recorded so far and empties the list, so the next check sees only its
    // own step.
    std::vector<std::string> TakeCalls() {
        auto out = Calls();
        Calls().clear();
        return out;
    }
    using Names = std::vector<std::string>;

    // Declared first and therefore destroyed last, after the templates.
    Runtime rt;
    std::vector<std::unique_ptr<GameObject>> templates;
    QUISingleton* ui = nullptr;
};

}  // namespace

TEST_F(PanelManagerTest, PopupOverWindowKeepsWindowEnteredAndClosingReentersIt) {
    WinA* win = ui->ShowWindowPanel<WinA>();
    ui->ShowPopupPanel<PopA>();
    // No WinA.Exit appears: a popup leaves the window beneath it entered and active.
    EXPECT_EQ(TakeCalls(), (Names{"WinA.Init", "WinA.Enter", "PopA.Init", "PopA.Enter"}));
    EXPECT_TRUE(win->gameObject()->activeSelf());
    EXPECT_EQ(ui->PopupNames(), Names{"PopA"});

    ui->ClosePopupPanel();
    EXPECT_EQ(TakeCalls(), (Names{"PopA.Exit", "WinA.Enter"}));
    EXPECT_TRUE(ui->_stackAllPopup.empty());
    EXPECT_EQ(ui->WindowName(), "WinA");
}

TEST_F(PanelManagerTest, WindowExitsPopupsTopFirstThenThePreviousWindow) {
    ui->ShowWindowPanel<WinA>();
    ui->ShowPopupPanel<PopA>();
    ui->ShowPopupPanel<PopB>();
    TakeCalls();
    WinB* b = ui->ShowWindowPanel<WinB>();
    // The new window is made before anything is exited, so a window that cannot be made leaves the
    // old state untouched.
    EXPECT_EQ(TakeCalls(),
              (Names{"WinB.Init", "PopB.Exit", "PopA.Exit", "WinA.Exit", "WinB.Enter"}));
    EXPECT_TRUE(ui->_stackAllPopup.empty());
    // With no popup left, _nowPopup refers to the window itself.
    EXPECT_EQ(ui->_nowPopup.get(), b);
}

TEST_F(PanelManagerTest, OpeningTheCurrentWindowAgainExitsAndEntersIt) {
    WinA* first = ui->ShowWindowPanel<WinA>();
    TakeCalls();
    EXPECT_EQ(ui->ShowWindowPanel<WinA>(), first);  // made once, then reused
    // Init is missing because the panel is reused; the Exit still comes before the Enter.
    EXPECT_EQ(TakeCalls(), (Names{"WinA.Exit", "WinA.Enter"}));
    EXPECT_TRUE(first->gameObject()->activeSelf());
}

TEST_F(PanelManagerTest, ReopeningPopups) {
    ui->ShowWindowPanel<WinA>();
    ui->ShowPopupPanel<PopA>();
    TakeCalls();
    // Already on top: taken off and pushed again, entered again without an Exit.
    ui->ShowPopupPanel<PopA>();
    EXPECT_EQ(TakeCalls(), Names{"PopA.Enter"});
    EXPECT_EQ(ui->PopupNames(), Names{"PopA"});

    // Below another: the one above is exited, the found one comes to the top.
    ui->ShowPopupPanel<PopB>();
    TakeCalls();
    ui->ShowPopupPanel<PopA>();
    EXPECT_EQ(TakeCalls(), (Names{"PopB.Exit", "PopA.Enter"}));
    EXPECT_EQ(ui->PopupNames(), Names{"PopA"});
}

TEST_F(PanelManagerTest, ClosingPopups) {
    ui->ShowWindowPanel<WinA>();
    ui->ShowPopupPanel<PopA>();
    ui->ShowPopupPanel<PopB>();
    TakeCalls();
    // The popup below stays on the stack and is entered again.
    ui->ClosePopupPanel();
    EXPECT_EQ(TakeCalls(), (Names{"PopB.Exit", "PopA.Enter"}));
    EXPECT_EQ(ui->PopupNames(), Names{"PopA"});
    // Without the update nothing is entered.
    ui->ClosePopupPanel(false);
    // Passing false skips the Enter of whatever lies below, here WinA.
    EXPECT_EQ(TakeCalls(), Names{"PopA.Exit"});
    // None left: an error and no change.
    LogCapture log;
    ui->ClosePopupPanel();
    EXPECT_EQ(log.Count(LogLevel::Error, "确定还有弹窗吗？"), 1);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(ui->WindowName(), "WinA");
}

TEST_F(PanelManagerTest, MissingTemplateAndInvalidTypeChangeNothing) {
    ui->ShowWindowPanel<WinA>();
    TakeCalls();
    LogCapture log;
    EXPECT_EQ(ui->TryGetUI<NoTemplate>(), nullptr);
    EXPECT_EQ(ui->ShowWindowPanel<NoTemplate>(), nullptr);
    EXPECT_EQ(ui->ShowPopupPanel<NoTemplate>(), nullptr);
    // One error for each of the three calls, so a plain lookup also tries to make the panel.
    EXPECT_EQ(log.Count(LogLevel::Error, "PanelPath里面找不到该类型"), 3);
    ui->OpenPanel<PopA>(ePanelType::None);
    EXPECT_EQ(log.Count(LogLevel::Info, "请输入合法的参数"), 1);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(ui->WindowName(), "WinA");
    EXPECT_TRUE(ui->_stackAllPopup.empty());
}

TEST_F(PanelManagerTest, OpenPanelDispatchesAndShownPanelDrawsLast) {
    ui->OpenPanel<WinA>(ePanelType::Window);
    ui->OpenPanel<PopA>(ePanelType::Popup);
    ui->OpenPanel<PopB>(ePanelType::Popup);
    PopA* a = ui->TryGetUI<PopA>();
    // PopA lies under PopB at this point, so reopening it must also move it to the end of the
    // drawing order.
    ui->OpenPanel<PopA>(ePanelType::Popup);
    EXPECT_EQ(ui->WindowName(), "WinA");
    EXPECT_EQ(ui->PopupNames(), Names{"PopA"});
    // The panels sit side by side (under the canvas when there is one); the last shown is last.
    Transform* parent = a->transform().parent();
    // This fixture makes no canvas, so the panels stand among the scene's roots.
    const auto& siblings = parent ? parent->children() : rt.scene().roots();
    EXPECT_EQ(siblings.back(), &a->transform());
    EXPECT_EQ(a->gameObject()->name, "PopA(Clone)");
}

// Each case calls the manager again from inside one of its own calls, through a one-time hook.
// Afterwards the records and the active objects in the scene must agree.
TEST_F(PanelManagerTest, PanelsOpenedOrClosedFromEnterAndExitKeepTheRecordsTrue) {
    // What is active, and which panel draws last among those shown.
    auto shown = [this] {
        Names out;
        for (Transform* t : rt.scene().roots())
            if (t->gameObject()->activeSelf()) out.push_back(t->gameObject()->name);
        return out;
    };
    struct Case {
        const char* what;
        void (*act)(QUISingleton* ui);
        std::string window;
        Names popups;  ///< bottom first; the last must draw last
    };
    const Case cases[] = {
        {"a popup's Enter opens another popup",
         [](QUISingleton* panels) {
             // The hook fires while PopA is still being shown, so PopB must end up above it on the
             // stack and in the scene.
             PopA::onEnter = [panels] { panels->ShowPopupPanel<PopB>(); };
             panels->ShowPopupPanel<PopA>();
         },
         "WinA",
         {"PopA", "PopB"}},
        {"a window's Enter opens another window",
         [](QUISingleton* panels) {
             WinB::onEnter = [panels] { panels->ShowWindowPanel<WinA>(); };
             panels->ShowWindowPanel<WinB>();
         },
         "WinA",
         {}},
        {"a popup's Enter closes it again",
         [](QUISingleton* panels) {
             PopA::onEnter = [panels] { panels->ClosePopupPanel(); };
             panels->ShowPopupPanel<PopA>();
         },
         "WinA",
         {}},
        {"a popup's Exit opens a popup while a window closes it",
         [](QUISingleton* panels) {
             panels->ShowPopupPanel<PopA>();
             // Set after PopA is open, so it fires when WinB takes PopA away. PopB must then
             // survive the change of window.
             PopA::onExit = [panels] { panels->ShowPopupPanel<PopB>(); };
             panels->ShowWindowPanel<WinB>();
         },
         "WinB",
         {"PopB"}},
        {"the window entered again after a close opens a popup",
         [](QUISingleton* panels) {
             panels->ShowPopupPanel<PopA>();
             // Also set late, so that it fires on the Enter that follows the close and not on an
             // earlier one.
             WinA::onEnter = [panels] { panels->ShowPopupPanel<PopB>(); };
             panels->ClosePopupPanel();
         },
         "WinA",
         {"PopB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share one manager and its panels, so each begins by going back to WinA with no
        // popups.
        ui->ShowWindowPanel<WinA>();
        while (!ui->_stackAllPopup.empty()) ui->ClosePopupPanel(false);
        c.act(ui);
        EXPECT_EQ(ui->WindowName(), c.window);
        EXPECT_EQ(ui->PopupNames(), c.popups);
        // Built in drawing order: window WinA with popups PopA and PopB expects WinA(Clone),
        // PopA(Clone), PopB(Clone).
        Names expectShown{c.window + "(Clone)"};
        for (const std::string& p : c.popups) expectShown.push_back(p + "(Clone)");
        Names got = shown();
        EXPECT_EQ(got, expectShown);  // exactly these, the recorded top drawn last
        // Closing takes the recorded top: what is shown below is what the records say.
        if (!c.popups.empty()) {
            // Without the update no panel is entered again, so exactly one object may vanish:
            // three shown become two.
            ui->ClosePopupPanel(false);
            got = shown();
            EXPECT_EQ(got.size(), expectShown.size() - 1);
            EXPECT_EQ(std::find(got.begin(), got.end(), c.popups.back() + "(Clone)"), got.end());
        }
    }
}

TEST_F(PanelManagerTest, GetGoSearchesInactiveChildrenAndPrefersDirectOnes) {
    GameObject* root = rt.scene().CreateObject("Panel");
    auto* panel = root->AddComponent<WinA>();
    GameObject* deep = rt.scene().CreateObject("Group", &root->transform());
    // Created before the direct child and one level deeper, so a plain depth-first search would
    // find this one first.
    GameObject* deepTitle = rt.scene().CreateObject("txtTitle", &deep->transform());
    GameObject* title = rt.scene().CreateObject("txtTitle", &root->transform());
    GameObject* hidden = rt.scene().CreateObject("btnHidden", &deep->transform());
    hidden->SetActive(false);
    (void)deepTitle;

    EXPECT_EQ(panel->GetGo("txtTitle"), title);
    EXPECT_EQ(panel->GetGo("btnHidden"), hidden);
    // The search includes the panel's own object.
    EXPECT_EQ(panel->GetGo("Panel"), root);
    EXPECT_EQ(panel->GetGo<WinA>("Panel"), panel);
    // The object exists but has no WinB, which gives null just as an unknown name does.
    EXPECT_EQ(panel->GetGo<WinB>("Panel"), nullptr);

    LogCapture log;
    EXPECT_EQ(panel->GetGo("nothing"), nullptr);
    EXPECT_EQ(panel->GetGo<WinA>("nothing"), nullptr);
    // The plain and the typed lookup each log the missing name once.
    EXPECT_EQ(log.Count(LogLevel::Error, "找不到名字为:nothing的Transform"), 2);
}
