// Text files: lines, row tables, key-value files and text tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/res/AssetPaths.h"
#include "framework/Singleton.h"
#include "framework/data/GameDateLoad.h"
#include "framework/data/ImportDate.h"
#include "framework/data/QLanguageKey.h"

using namespace engine;
using Lines = std::vector<std::string>;

namespace {

/// Makes the data fixtures the asset folder for one test.
class DataTest : public ::testing::Test {
protected:
    // The old root is saved before it is replaced, since TearDown needs it. The singletons are
    // dropped once the fixture root is in place, so one that a test creates afterwards starts
    // under that root.
    void SetUp() override {
        oldRoot_ = AssetPaths::Root();
        AssetPaths::SetRoot(std::string(BALLSTREAM_TEST_FIXTURES) + "/data");
        ResetSingletonsForTests();
    }
    // Dropping the singletons again keeps tables built from the fixtures from reaching the next
    // test in the same process.
    void TearDown() override {
        ResetSingletonsForTests();
        AssetPaths::SetRoot(oldRoot_);
    }
    Runtime rt;
    // GoogleTest builds a new fixture object for each test, so the exact warning counts below
    // start afresh and no test sees another's messages.
    LogCapture log;

private:
    std::string oldRoot_;
};

}  // namespace

TEST_F(DataTest, LinesLoseTrailingBlankLinesOnly) {
    EXPECT_EQ(ImportDate::GetStrs("trailing_lf"), (Lines{"first ", "second "}));
    // Lines are cut at the line feed alone, so the carriage return stays in the text. The field
    // splitter later treats it as whitespace.
    EXPECT_EQ(ImportDate::GetStrs("trailing_crlf"), (Lines{"first \r", "second \r"}));
    // A byte order mark is dropped; the empty line in the middle stays.
    EXPECT_EQ(ImportDate::GetStrs("early_end"), (Lines{"id word ", "3 sky ", "", "4 sea "}));
}

TEST_F(DataTest, MissingFileWarnsAndGivesNoLines) {
    EXPECT_TRUE(ImportDate::GetStrs("English/Nope").empty());
    // The warning repeats the path just as the caller gave it, and a single failed read logs it
    // once.
    EXPECT_EQ(log.Count(LogLevel::Warning, "文件不存在，请查看文件路径是否有误！  English/Nope"),
              1);
    EXPECT_TRUE(ImportDate::GetStrs("../../CMakeLists").empty());  // never outside the assets
}

// A run of separators counts as one cut, but a separator at the end of the line still opens a
// last, empty field. "7 \t apple\r" therefore gives "7", "apple" and "", and an empty line gives
// one empty field rather than none.
TEST_F(DataTest, FieldsSplitAtWhitespaceRunsAndCommas) {
    const struct {
        const char* line;
        Lines fields;
    } cases[] = {
        {"id name ", {"id", "name", ""}},
        {"id name", {"id", "name"}},
        {"7 \t apple\r", {"7", "apple", ""}},
        {"big,red apple ", {"big", "red", "apple", ""}},
        {"苹果\xE3\x80\x80梨 ", {"苹果", "梨", ""}},  // the ideographic space separates too
        {"", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(ImportDate::GetstrInString(c.line), c.fields) << c.line;
}

TEST_F(DataTest, RowsPairTheHeaderWithoutItsDiscardedLastField) {
    GameDateLoad* load = GameDateLoad::Instance();
    // The header is passed twice, as the column names and as the first line, and that first line
    // yields no row. "id name " splits into "id", "name" and "", and dropping the last field
    // leaves both real columns.
    DateTable t = load->GetInfoToltal("id name ", {"id name ", "7 apple "});
    ASSERT_EQ(t.size(), 1u);
    ASSERT_NE(t.Find(7), nullptr);
    EXPECT_EQ(*t.Find(7)->Find("id"), "7");
    EXPECT_EQ(*t.Find(7)->Find("name"), "apple");
    EXPECT_EQ(t.Find(7)->size(), 2u);

    // Without the space after "name" the header loses that column.
    DateTable onlyId = load->GetInfoToltal("id name", {"id name", "7 apple "});
    ASSERT_NE(onlyId.Find(7), nullptr);
    EXPECT_EQ(onlyId.Find(7)->size(), 1u);

    // A comma inside a value makes two fields: "red" takes the name column.
    DateRow comma = load->GetInfoSingle("id name colour ", "8 red,apple green ");
    // The row splits into "8", "red", "apple", "green" and "", while the header has three columns,
    // so values shift one place and "green" finds no column.
    EXPECT_EQ(*comma.Find("name"), "red");
    EXPECT_EQ(*comma.Find("colour"), "apple");
}

TEST_F(DataTest, TableEndsAtAnEmptyLineAndKeysIdsWithoutSpaces) {
    GameDateLoad* load = GameDateLoad::Instance();
    Lines lines = ImportDate::GetStrs("early_end");
    // The file gives "id word ", "3 sky ", "" and "4 sea ". GetStrs keeps the empty line, and the
    // table stops there, so row 4 is not reached.
    DateTable t = load->GetInfoToltal(lines[0], lines);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(t.Contains(3));
    EXPECT_FALSE(t.Contains(4));

    // CR LF lines: the carriage return is the whitespace that ends each line.
    DateTable crlf = load->GetInfoToltal("id word\r", {"id word\r", "12 sun\r", "13 moon\r"});
    EXPECT_EQ(crlf.size(), 2u);
    EXPECT_EQ(*crlf.Find(13)->Find("word"), "moon");
}

TEST_F(DataTest, MalformedRowsAreSkippedWithAWarning) {
    GameDateLoad* load = GameDateLoad::Instance();
    // A bad row costs only itself, unlike an empty line, which ends the table: "1" has one field
    // for two columns and "x" is no number, yet the rows for 2 and 3 after them are still read.
    DateTable t = load->GetInfoToltal(
        "id name ", {"id name ", "1", "x apple ", "2 pear ", "2 plum ", "3 fig "});
    EXPECT_EQ(t.size(), 2u);  // short row, non-numeric id and the second id 2 left out
    // The first row with an id wins; the later "plum" does not overwrite it.
    EXPECT_EQ(*t.Find(2)->Find("name"), "pear");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "fewer fields"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no numeric id"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "id 2 appears twice"));

    // Without an "id" column no row can be keyed, so the whole table comes back empty instead of
    // losing single rows.
    EXPECT_TRUE(load->GetInfoToltal("name word ", {"name word ", "a b "}).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no \"id\" column"));
    EXPECT_TRUE(load->GetInfoToltal("", {""}).empty());
}

TEST_F(DataTest, KeyValuePairsNeedTwoWords) {
    // The explicit std::string asks for the form that reads a file by name; GetDate also accepts
    // lines directly, as the last check does.
    DatePairs pairs = ImportDate::GetDate(std::string("pairs"));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(*pairs.Find(QLanguageKey::Hello), "你好");
    EXPECT_EQ(*pairs.Find("name"), "Ballstream");
    EXPECT_FALSE(pairs.Contains("single"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"hello\" appears twice"));

    EXPECT_TRUE(ImportDate::GetDate(nullptr).empty());
    // A null argument and an empty file name both give an empty result, but each has its own
    // warning, so the log tells the two mistakes apart.
    EXPECT_EQ(log.Count(LogLevel::Warning, "传入参数为null!"), 1);
    EXPECT_TRUE(ImportDate::GetDate(std::string()).empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "文件名为空！"), 1);
    // "a&b" contains no space and still makes a pair, so the ampersand separates words here as
    // well.
    EXPECT_EQ(ImportDate::GetDate(Lines{"a&b", "c d&e"}).size(), 2u);
}

TEST_F(DataTest, BianliLogsEveryCellInOrder) {
    GameDateLoad* load = GameDateLoad::Instance();
    DateTable t = load->GetInfoToltal("id name ", {"id name ", "5 kiwi ", "2 fig "});
    // Clearing after the table is built leaves only what Bianli logs: two rows of two columns,
    // four records.
    log.Clear();
    load->Bianli(t);
    ASSERT_EQ(log.records().size(), 4u);
    // Rows come out in the order they were read, not by id: 5 fills records 0 and 1, and 2 fills
    // records 2 and 3.
    EXPECT_EQ(log.records()[0].message, " id:  5  id   :5");
    EXPECT_EQ(log.records()[1].message, " id:  5  name   :kiwi");
    EXPECT_EQ(log.records()[3].message, " id:  2  name   :fig");
}

TEST_F(DataTest, TextTablesKeepWholeSentences) {
    const struct {
        const char* line;
        const char* key;  ///< nullptr: the line gives no text
        const char* text;
    } cases[] = {
        {"menu.start   Play", "menu.start", "Play"},
        {"a.b\tTap outside to close  \r", "a.b", "Tap outside to close"},
        {"pause.body   Take a breather, the game will wait", "pause.body",
         "Take a breather, the game will wait"},
        {"zh.text 连续签到七天，好礼送不停", "zh.text", "连续签到七天，好礼送不停"},
        {"quoted \"  padded  \"", "quoted", "  padded  "},
        {"empty \"\"", "empty", ""},
        {"two.lines  first\\nsecond \\\\ back", "two.lines", "first\nsecond \\ back"},
        {"wide\xE3\x80\x80全角空格分隔", "wide", "全角空格分隔"},  // an ideographic space
        {"# a translator's note", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"  indented  text", nullptr, nullptr},
        {"bad/key  text", nullptr, nullptr},
        {"lonely", nullptr, nullptr},
        {"lonely.spaces   \r", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DatePairs texts = ImportDate::GetTexts({c.line}, "t");
        // Rows with no key expect an empty result, so there is nothing to look up and the checks
        // below are skipped.
        if (!c.key) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        ASSERT_NE(texts.Find(c.key), nullptr);
        EXPECT_EQ(*texts.Find(c.key), c.text);
    }
    // Every line left out says where it is; a key met again keeps its first text.
    log.Clear();
    // The second argument is only a label for the warnings, which count lines from 1.
    DatePairs texts = ImportDate::GetTexts(
        {"ok  one", "  indented x", "bad/key x", "alone", "ok  two"}, "DateFile/English/Menu");
    EXPECT_EQ(*texts.Find("ok"), "one");
    // The indented line starts with whitespace, so its key is the empty string before the first
    // space, and the message quotes it as "".
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "DateFile/English/Menu:2: \"\" is no key"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "DateFile/English/Menu:3: \"bad/key\" is no key"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "DateFile/English/Menu:4: \"alone\" has no text"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "DateFile/English/Menu:5: \"ok\" appears twice"));
}
