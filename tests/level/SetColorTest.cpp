// The colour table: entry formats, line-to-skin numbering and recovery from bad input.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "framework/Singleton.h"
#include "game/SetColor.h"

using engine::Color;

namespace {

// Feeds colour text to SetColor at three levels: single entries through TryHexToColor and
// HexToColor, whole tables through ReadText, and the shipped resource through ReadTextInfo. Tables
// are read back from the singleton's colorDic, keyed by skin number from 0. Since that state lives
// in a singleton, the fixture resets it on both sides of each test so that no palette carries
// over. Tests that look at messages open their LogCapture before the read they watch.
struct SetColorTest : ::testing::Test {
    void SetUp() override { ResetSingletonsForTests(); }
    void TearDown() override { ResetSingletonsForTests(); }
    SetColor* table() { return SetColor::Instance(); }
};

// One step of an 8-bit channel: 0x88 is 136, so 0x88 * kByte is about 0.533.
constexpr float kByte = 1.0f / 255.0f;

// Puts the line under test at skin 0 and adds eight good filler lines, so an error in the log can
// only come from that first line. The result has no final line feed.
std::string NineLines(const std::string& firstLine) {
    std::string text = firstLine;
    for (int i = 1; i < 9; ++i) text += "\n#101010|#202020|#303030|#404040|#505050";
    return text;
}

}  // namespace

TEST_F(SetColorTest, EntryFormats) {
    struct Case {
        const char* hex;
        Color expected;
    } cases[] = {
        {"#FFFFFF", {1, 1, 1, 1}},
        {"#000000", {0, 0, 0, 1}},
        {"ff0000", {1, 0, 0, 1}},
        {"0x00FF00", {0, 1, 0, 1}},
        {"0x0000ff", {0, 0, 1, 1}},
        {"#FF880080", {1, 0x88 * kByte, 0, 128 * kByte}},
        {"0x#FF8800", {1, 0x88 * kByte, 0, 1}},  // both prefixes removed
        {"#FF8800\r", {1, 0x88 * kByte, 0, 1}},  // seven characters: no alpha
    };
    for (const Case& c : cases) {
        Color got;
        ASSERT_TRUE(SetColor::TryHexToColor(c.hex, got)) << c.hex;
        EXPECT_NEAR(got.r, c.expected.r, 1e-6) << c.hex;
        EXPECT_NEAR(got.g, c.expected.g, 1e-6) << c.hex;
        EXPECT_NEAR(got.b, c.expected.b, 1e-6) << c.hex;
        EXPECT_NEAR(got.a, c.expected.a, 1e-6) << c.hex;
    }
}

TEST_F(SetColorTest, UnreadableEntries) {
    // A capital X is not taken as a prefix, three-digit shorthand is refused, and the minus sign
    // inside #FF00-0 must not pass as part of a number.
    for (const char* hex : {"", "#", "#FFF", "0XFF8800", "#GG0000", "#FF00-0"}) {
        Color got;
        EXPECT_FALSE(SetColor::TryHexToColor(hex, got)) << '"' << hex << '"';
    }
    engine::LogCapture log;
    EXPECT_EQ(SetColor::HexToColor("nope!!"), Color::white());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "nope!!"));
}

TEST_F(SetColorTest, LinesBecomeSkinsInOrder) {
    engine::LogCapture log;
    table()->ReadText(NineLines("#FFFFFF|#000000|ff0000|00FF00|0000ff|#FF000080"));
    ASSERT_EQ(table()->colorDic.size(), 9u);
    for (int skin = 0; skin < 9; ++skin) EXPECT_TRUE(table()->colorDic.count(skin)) << skin;
    EXPECT_EQ(table()->temp, 9);
    const auto& first = table()->colorDic[0];
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[2], Color(1, 0, 0, 1));
    EXPECT_NEAR(first[5].a, 128 * kByte, 1e-6);
    // The ninth line is the last filler; its first entry #101010 gives 16/255, about 0.063.
    EXPECT_NEAR(table()->colorDic[8][0].r, 0x10 * kByte, 1e-6);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "color"));
}

TEST_F(SetColorTest, CarriageReturnLinesKeepTheLastAlpha) {
    // Here the last entry is ten characters long with the carriage return, and its alpha 0x80 must
    // still be read.
    table()->ReadText(NineLines("#111111|#222222|#333333|#444444|#FF000080\r"));
    EXPECT_NEAR(table()->colorDic[0][4].a, 128 * kByte, 1e-6);
}

TEST_F(SetColorTest, FinalLineFeedAddsNoSkin) {
    engine::LogCapture log;
    // Splitting at line feeds leaves an empty piece after the ninth line, which must count neither
    // as skin 9 nor as a bad line.
    table()->ReadText(NineLines("#111111|#222222|#333333|#444444|#555555") + "\n");
    EXPECT_EQ(table()->colorDic.size(), 9u);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "color"));
}

TEST_F(SetColorTest, BadLinesFallBackToTheBuiltInPaletteAndNameTheLine) {
    struct Case {
        const char* name;
        std::string text;
        int badSkin;
        const char* logged;
    } cases[] = {
        {"short line", NineLines("#111111|#222222|#333333|#444444"), 0, "color 第1行"},
        {"unreadable entry", NineLines("#111111|#222222|zz|#444444|#555555"), 0, "color 第1行"},
        {"empty entry", NineLines("#111111||#333333|#444444|#555555"), 0, "color 第1行"},
        {"empty line", "#111111|#222222|#333333|#444444|#555555\n" + NineLines(""), 1,
         "color 第2行"},
    };
    for (const Case& c : cases) {
        // The fixture resets only once per test, so each case clears the palettes of the one
        // before.
        ResetSingletonsForTests();
        engine::LogCapture log;
        table()->ReadText(c.text);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged)) << c.name;
        ASSERT_TRUE(table()->colorDic.count(c.badSkin)) << c.name;
        EXPECT_EQ(table()->colorDic[c.badSkin], SetColor::DefaultColors(c.badSkin)) << c.name;
        for (int skin = 0; skin < 9; ++skin)
            EXPECT_GE(table()->colorDic[skin].size(), 5u) << c.name;
    }
}

TEST_F(SetColorTest, MissingSkinsAreFilledAndReported) {
    engine::LogCapture log;
    table()->ReadText("#111111|#222222|#333333|#444444|#555555");
    ASSERT_EQ(table()->colorDic.size(), 9u);
    EXPECT_NEAR(table()->colorDic[0][0].r, 0x11 * kByte, 1e-6);
    EXPECT_EQ(table()->colorDic[8], SetColor::DefaultColors(8));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "缺少皮肤8"));
    EXPECT_EQ(table()->GetColors(42), SetColor::DefaultColors(42));  // unknown skin: logged default
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "42"));
}

TEST_F(SetColorTest, ShippedResourceHasNineBrightSkins) {
    engine::LogCapture log;
    table()->ReadTextInfo();
    // Checked before the comparison below: a bad line would be replaced by the built-in palette
    // and would then match it anyway.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "color"));
    ASSERT_EQ(table()->colorDic.size(), 9u);
    for (const auto& [skin, colors] : table()->colorDic) {
        ASSERT_GE(colors.size(), 5u) << skin;
        EXPECT_EQ(colors, SetColor::DefaultColors(skin))
            << "built-in palette matches the resource, skin " << skin;
        for (const Color& c : colors) {
            // Bright enough to read against the block's dark face (about a fifth of its own
            // colour).
            float brightest = std::max({c.r, c.g, c.b});
            // In 8-bit terms the strongest channel must be at least 217, as 216/255 is about
            // 0.847.
            EXPECT_GE(brightest, 0.85f) << skin;
            EXPECT_EQ(c.a, 1.0f);
        }
    }
}
