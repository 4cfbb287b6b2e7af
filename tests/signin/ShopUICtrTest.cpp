// The star shop over the real start menu and store bridge: the product buttons, the star
// count and the double-coin button following purchase results delivered by the host.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostModule.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/signin/SignInTestKit.h"
#include "tests/ui/UsedUpLook.h"
#include "ui/ShopUICtr.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

class ShopTest : public ::testing::Test {
protected:
    ShopUICtr* Open() {
        w.ui->OpenPanel<ShopUICtr>(ePanelType::Popup);
        w.rt.Advance(1);
        return w.ui->TryGetUI<ShopUICtr>();
    }
    signintest::MenuWorld w;
};

}  // namespace

TEST_F(ShopTest, EachButtonReportsItsClickAndAsksTheHostForItsProduct) {
    ShopUICtr* shop = Open();
    ASSERT_TRUE(shop);
    struct Case {
        const char* button;
        const char* key;
        const char* click;
    } cases[] = {
        {"btnBuyStar1", "gold_300", "300金币"},     {"btnBuyStar2", "gold_1500", "1500金币"},
        {"btnBuyStar3", "gold_7000", "7000金币"},   {"btnBuyStar4", "gold_20000", "20000金币"},
        {"btnBuyStar5", "gold_double", "双倍金币"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        LogCapture log;
        ASSERT_TRUE(w.Tap(c.button));
        EXPECT_EQ(shop->key, c.key);
        EXPECT_EQ(log.Count(LogLevel::Info, std::string("点击了按钮 ======> ") + c.click), 1);
        EXPECT_EQ(log.Count(LogLevel::Info, std::string("Pay ") + c.key), 1);
        // The click is reported before the purchase is asked for.
        const auto& lines = log.records();
        auto at = [&](const std::string& text) {
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].message == text) return i;
            return lines.size();
        };
        EXPECT_LT(at(std::string("点击了按钮 ======> ") + c.click),
                  at(std::string("Pay ") + c.key));
        // The shop does not wait: it stays open while the host answers.
        EXPECT_EQ(w.ui->PopupNames(), std::vector<std::string>{"ShopUICtr"});
    }
}

TEST_F(ShopTest, StarResultsUpdateTheCountWhileOpen) {
    w.game->star = 1234;
    ShopUICtr* shop = Open();
    EXPECT_EQ(shop->txt_StarCount->text(), GameMain::CountShowChange(1234));
    ASSERT_TRUE(w.Tap("btnBuyStar3"));  // the host confirms at once
    EXPECT_EQ(w.game->star, 1234 + 7700);
    EXPECT_EQ(shop->txt_StarCount->text(), GameMain::CountShowChange(1234 + 7700));
    // A cancelled purchase changes nothing and leaves the shop open.
    engine::HostModule::Of(w.rt).desktop()->SetMode(engine::HostMode::Cancel);
    ASSERT_TRUE(w.Tap("btnBuyStar1"));
    w.rt.Advance(1);
    EXPECT_EQ(w.game->star, 1234 + 7700);
    EXPECT_EQ(w.ui->PopupNames(), std::vector<std::string>{"ShopUICtr"});
}

TEST_F(ShopTest, DoubleCoinButtonIsDisabledForGoodOnceBought) {
    LogCapture log;
    ShopUICtr* shop = Open();
    EXPECT_EQ(log.Count(LogLevel::Info, "没有双倍金币"), 1);
    EXPECT_TRUE(uitest::LooksLive(shop->btn_BuyStar5.get()));

    ASSERT_TRUE(w.Tap("btnBuyStar5"));
    EXPECT_EQ(PlayerPrefs::GetString(SaveKeys::DoubleCoin), "true");
    EXPECT_EQ(log.Count(LogLevel::Info, "有双倍金币"), 1);
    EXPECT_TRUE(uitest::LooksUsedUp(shop->btn_BuyStar5.get())) << "owned: grey, and says so";
    // A tap on it now asks the host for nothing.
    LogCapture taps;
    ASSERT_TRUE(w.Tap("btnBuyStar5"));
    EXPECT_EQ(taps.Count(LogLevel::Info, "Pay gold_double"), 0);

    ASSERT_TRUE(w.TapBackground());
    EXPECT_TRUE(w.ui->PopupNames().empty());
    Open();
    EXPECT_TRUE(uitest::LooksUsedUp(shop->btn_BuyStar5.get()));
}
