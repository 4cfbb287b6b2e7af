// panel_screenshots: saves a headless screenshot of every panel (windows alone, popups over
// the start menu) into a folder, for looking at the screens side by side.
//
//   panel_screenshots OUT_DIR [--width W --height H] [--lang en|zh]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderModule.h"
#include "framework/ui/QUISingleton.h"
#include "ui/InGameUICtr.h"
#include "ui/PauseUICtr.h"
#include "ui/QuitUICtr.h"
#include "ui/RestarUICtr.h"
#include "ui/SettlementUICtr.h"
#include "ui/ShopUICtr.h"
#include "ui/SignInUICtr.h"
#include "ui/SkinUICtr.h"
#include "ui/StartUICtr.h"
#include "ui/UpgradeUICtr.h"
#include "ui/UsingUICtr.h"

namespace {

// Pairs a panel's type name, later the stem of its PNG file, with a function that opens it.
// Nothing opens until that function is called; `type` is captured by value because the lambda
// outlives this call.
template <class T>
std::pair<std::string, std::function<void()>> Open(ePanelType type) {
    return {T::StaticTypeName(), [type] {
                QUISingleton* ui = QUISingleton::Instance();
                // The start menu is opened afresh before each panel, so a popup has it behind and
                // no shot relies on which panel came before.
                ui->OpenPanel<StartUICtr>(ePanelType::Window);
                ui->OpenPanel<T>(type);
            }};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: panel_screenshots OUT_DIR [--width W --height H] [--lang en|zh]\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    // This overload throws when the folder cannot be made, which ends the run before the app is
    // started.
    std::filesystem::create_directories(out);
    engine::AppSettings settings;
    settings.headless = true;
    settings.dataDir = (std::filesystem::temp_directory_path() / "ballstream_panel_shots").string();
    // Options are read as key and value pairs, and `i + 1 < argc` keeps the value in range. With
    // `OUT_DIR --width 540 --lang`, argc is 5: i = 2 takes the width, and i = 4 stops the loop, so
    // the lone `--lang` is ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--width")
            settings.width = std::atoi(argv[i + 1]);
        else if (key == "--height")
            settings.height = std::atoi(argv[i + 1]);
        else if (key == "--lang")
            settings.language = argv[i + 1];
    }
    engine::App app(settings);
    if (!app.Start()) return 1;
    for (int i = 0; i < 20; ++i) app.RunFrame();  // templates loaded, start menu open

    using P = ePanelType;
    const std::vector<std::pair<std::string, std::function<void()>>> panels = {
        Open<StartUICtr>(P::Window),      Open<InGameUICtr>(P::Window),  Open<SkinUICtr>(P::Window),
        Open<SettlementUICtr>(P::Window), Open<UpgradeUICtr>(P::Window), Open<PauseUICtr>(P::Popup),
        Open<RestarUICtr>(P::Popup),      Open<ShopUICtr>(P::Popup),     Open<QuitUICtr>(P::Popup),
        Open<SignInUICtr>(P::Popup),      Open<UsingUICtr>(P::Popup),
    };
    auto* render = app.runtime().GetModule<engine::RenderModule>();
    int failures = 0;
    for (const auto& [name, open] : panels) {
        open();
        // The frame runs between opening and saving, so the app has processed the new panel before
        // its picture is taken.
        app.RunFrame();
        std::string file = (out / (name + ".png")).string();
        // A failed shot is only counted, so the remaining panels are still tried; stdout lists
        // just the files that were saved.
        if (!render->SaveScreenshot(file))
            ++failures;
        else
            std::printf("%s\n", file.c_str());
    }
    // One failed shot is enough for exit code 1; otherwise the app's own result decides.
    return failures == 0 ? app.Finish() : 1;
}
