// StateStorage: the exact XML text of a stored list of strings, its round trip, and what
// a missing, empty or broken stored text reads as.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/storage/StateStorage.h"

using namespace engine;
using List = std::vector<std::string>;

namespace {

// Saves lists through StateStorage and inspects the raw text in the store, or plants text in the
// store and loads it through StateStorage. The two directions are tested apart as well as
// together, so a mistake shared by writer and reader would still show. Loading gives an optional:
// no value stands for absent or unreadable, which is different from a list without entries. Each
// test gets a fresh fixture and so its own store, current for PlayerPrefs while the test runs.
class StateStorageTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::SetStore(&store); }
    void TearDown() override { PlayerPrefs::SetStore(nullptr); }
    PrefStore store;
};

}  // namespace

TEST_F(StateStorageTest, WritesTheSerializerText) {
    StateStorage::SaveData("pointList", List{"skin1", "ball2"});
    // Pins every byte: the line breaks, the two-space indent, the order of the namespaces and the
    // lack of a final newline.
    EXPECT_EQ(store.GetString("pointList"),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
              "<ArrayOfString xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
              "  <string>skin1</string>\n"
              "  <string>ball2</string>\n"
              "</ArrayOfString>");

    // With no entries the root closes itself, with a space before the slash, and saving replaces
    // the earlier text under the key.
    StateStorage::SaveData("pointList", List{});
    EXPECT_EQ(store.GetString("pointList"),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
              "<ArrayOfString xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" />");

    StateStorage::SaveData("pointList", List{"a&b", "<c>", ""});
    const std::string text = store.GetString("pointList");
    // The indent and line break are part of the search, so the entry must fill its own line.
    EXPECT_NE(text.find("  <string>a&amp;b</string>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  <string>&lt;c&gt;</string>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  <string />\n"), std::string::npos) << text;
}

TEST_F(StateStorageTest, EntriesComeBackUnchanged) {
    // Picked for what XML handling tends to alter: markup characters, blank or padded text, and
    // "\r\n", which a standard parser reads as a single "\n" unless the '\r' is written as a
    // reference.
    const List entries = {"skin1",      "a&b",       "x<y", "1 > 0",    "\"quoted\" 'too'",
                          "皮肤 第3个", "",          "   ", " padded ", "line\nbreak",
                          "cr\r\nlf",   "tab\there", "]]>"};
    StateStorage::SaveData("pointList", entries);
    std::optional<List> back = StateStorage::LoadData<List>("pointList");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, entries);
}

TEST_F(StateStorageTest, EmptyListIsNotAnAbsentKey) {
    EXPECT_FALSE(StateStorage::LoadData<List>("pointList"));
    StateStorage::SaveData("pointList", List{});
    std::optional<List> empty = StateStorage::LoadData<List>("pointList");
    // Tests that a value is present, not that the list has entries; the next line checks that it
    // is empty.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    StateStorage::ClearData("pointList");
    EXPECT_FALSE(StateStorage::LoadData<List>("pointList"));
}

TEST_F(StateStorageTest, ReadsTextWrittenWithCrlfAndWithoutDeclaration) {
    // The line breaks and indents between elements must not turn into entries, so exactly two
    // strings are expected.
    store.SetString("a",
                    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<ArrayOfString "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
                    "  <string>skin1</string>\r\n  <string>ball2</string>\r\n</ArrayOfString>");
    store.SetString("b", "<ArrayOfString><string>skin4</string></ArrayOfString>");
    // Comparing an optional with a list is false when the optional is empty, so no separate check
    // is needed.
    EXPECT_EQ(StateStorage::LoadData<List>("a"), (List{"skin1", "ball2"}));
    EXPECT_EQ(StateStorage::LoadData<List>("b"), (List{"skin4"}));
}

TEST_F(StateStorageTest, ControlCharactersAreKeptAndANulIsRefusedNeverCut) {
    // "&#0; as text" is six-odd literal characters, not a reference: its ampersand has to be
    // escaped on saving, or reading would take it for a NUL. The last entry holds bytes that are
    // not valid UTF-8.
    const List entries = {"bell\x07",      "\x01start",    "esc\x1b[0m",        "del\x7f",
                          "vt\x0b ff\x0c", "&#0; as text", "\xff\xfe not UTF-8"};
    ASSERT_TRUE(StateStorage::SaveData("pointList", entries));
    EXPECT_EQ(StateStorage::LoadData<List>("pointList"), entries);

    LogCapture log;
    // The length 8 is needed: built from the bare literal, the string would end at the NUL as
    // "ball". Entries are counted from 0, so the message names entry 1.
    EXPECT_FALSE(StateStorage::SaveData("pointList", List{"skin1", std::string("ball\0two", 8)}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "pointList 的数据无法保存: entry 1 holds a NUL"));
    EXPECT_EQ(StateStorage::LoadData<List>("pointList"), entries);  // the stored list stays
}

TEST_F(StateStorageTest, BrokenTextCountsAsAbsentIsLoggedAndKept) {
    // The text is a std::string so that the last row can hold a NUL; its 51 covers the full
    // literal, 15 + 8 + 3 + 9 + 16 characters. Empty text is an error here, while
    // QIOHelper::GetData passes over it silently.
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty text", ""},
        {"not XML", "skin1,ball2"},
        {"cut short", "<?xml version=\"1.0\"?><ArrayOfString><string>skin1</str"},
        {"wrong root", "<ArrayOfInt><int>1</int></ArrayOfInt>"},
        {"two roots", "<ArrayOfString/><ArrayOfString/>"},
        // An entry would end at a NUL: the list is refused rather than cut.
        {"a NUL reference", "<ArrayOfString><string>skin&#0;1</string></ArrayOfString>"},
        {"a hex NUL reference", "<ArrayOfString><string>a&#x0000;</string></ArrayOfString>"},
        {"a raw NUL", std::string("<ArrayOfString><string>a\0b</string></ArrayOfString>", 51)},
    };
    LogCapture log;
    for (const auto& c : cases) {
        // Keeps the count below to this row's own record.
        log.Clear();
        store.SetString("pointList", c.text);
        EXPECT_FALSE(StateStorage::LoadData<List>("pointList")) << c.why;
        EXPECT_EQ(log.records().size(), 1u) << c.why;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "pointList")) << c.why;
        // A failed load leaves the stored text as it was, including any embedded NUL.
        EXPECT_EQ(store.GetString("pointList"), c.text) << c.why;
    }
    // A key of another kind has no text to read either.
    log.Clear();
    // Puts a number under the same key, so loading finds a value that is not text and must report
    // it as absent too.
    store.SetInt("pointList", 3);
    EXPECT_FALSE(StateStorage::LoadData<List>("pointList"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "pointList"));
}
