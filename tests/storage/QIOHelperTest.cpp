// QIOHelper: which operations flush, typed defaults, objects as escaped JSON, and the
// form-URL escaping.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/storage/QIOHelper.h"
#include "framework/storage/StateStorage.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace engine;

namespace {

// Runs QIOHelper and StateStorage against a store the fixture makes current for PlayerPrefs, then
// checks both what the helpers return and what the store itself holds. Values are written through
// the helpers and read back, or broken text is put straight into the store to see how reading
// copes. Reward is the sample object: it holds a string, a number and a list, so its JSON covers
// several field kinds. The escaping is tested separately, without a store, because encoding and
// decoding work on plain strings.
struct Reward {
    std::string name;
    int stars = 0;
    std::vector<std::string> unlocks;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE(Reward, name, stars, unlocks)
};

/// A store in a temporary directory, current for PlayerPrefs while the fixture lives.
class QIOHelperTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::SetStore(&store); }
    void TearDown() override { PlayerPrefs::SetStore(nullptr); }
    prefs_test::TempDir dir;
    // Must stay declared after dir: members are built in declaration order, so the path exists by
    // now, and the store is destroyed before its directory object.
    PrefStore store{dir.path()};
};

}  // namespace

TEST_F(QIOHelperTest, SettersFlushAndDeletionsDoNot) {
    struct Case {
        const char* name;
        std::function<void()> op;
        bool flushes;
    };
    // Captured by reference in the StateStorage::SaveData row, so it has to outlive the loop that
    // runs the operations.
    const std::vector<std::string> list = {"skin1"};
    const Case cases[] = {
        {"SaveIntDataByKey", [] { QIOHelper::SaveIntDataByKey("i", 3); }, true},
        {"SaveFloatDataByKey", [] { QIOHelper::SaveFloatDataByKey("f", 0.5f); }, true},
        {"SaveStrDataByKey", [] { QIOHelper::SaveStrDataByKey("s", "x"); }, true},
        {"SetData",
         [] {
             QIOHelper::SetData("o", Reward{"a", 1, {}});
         },
         true},
        {"DeleteData", [] { QIOHelper::DeleteData("i"); }, false},
        {"DeleteAllData", [] { QIOHelper::DeleteAllData(); }, false},
        {"StateStorage::SaveData", [&] { StateStorage::SaveData("pointList", list); }, false},
        {"StateStorage::ClearData", [] { StateStorage::ClearData("pointList"); }, false},
        {"GetIntDateByKey", [] { QIOHelper::GetIntDateByKey("i", 0); }, false},
    };
    for (const Case& c : cases) {
        // The counter keeps growing across the rows, so each row is judged by its difference: 1
        // for a flushing setter, 0 for the rest.
        const int before = store.flushCount();
        c.op();
        EXPECT_EQ(store.flushCount() - before, c.flushes ? 1 : 0) << c.name;
    }
}

TEST_F(QIOHelperTest, TypedGettersGiveTheDefaultWithoutCreatingTheKey) {
    EXPECT_EQ(QIOHelper::GetIntDateByKey("score", 42), 42);
    // Shows that the 42 came from the argument and was not written back as a side effect of
    // reading.
    EXPECT_FALSE(store.HasKey("score"));
    EXPECT_EQ(QIOHelper::GetFloatDateByKey("f", 1.5f), 1.5f);
    EXPECT_EQ(QIOHelper::GetStrDateByKey("s", "def"), "def");
    QIOHelper::SaveIntDataByKey("score", 7);
    QIOHelper::SaveFloatDataByKey("f", 2.5f);
    QIOHelper::SaveStrDataByKey("s", "上次");
    // The same default is passed again, so getting 7 shows that a stored value wins over it. The
    // floats used here are exact in binary, which makes plain equality fine.
    EXPECT_EQ(QIOHelper::GetIntDateByKey("score", 42), 7);
    EXPECT_EQ(QIOHelper::GetFloatDateByKey("f", 1.5f), 2.5f);
    EXPECT_EQ(QIOHelper::GetStrDateByKey("s", "def"), "上次");
}

TEST_F(QIOHelperTest, ObjectsRoundTripAsEscapedJson) {
    // The name holds a space, an ampersand and multi-byte characters, which all have to survive
    // both the JSON and the escaping.
    const Reward r{"签到 第1天 & more", 300, {"skin1", "ball2"}};
    QIOHelper::SetData("reward", r);
    const std::string stored = store.GetString("reward");
    EXPECT_EQ(stored.find_first_of(" {}\"&"), std::string::npos) << stored;  // escaped text
    // Compares the whole JSON text, so key order matters. The library's default object type sorts
    // keys, and name, stars, unlocks is already alphabetical.
    EXPECT_EQ(QIOHelper::UrlDecode(stored),
              R"({"name":"签到 第1天 & more","stars":300,"unlocks":["skin1","ball2"]})");
    std::optional<Reward> back = QIOHelper::GetData<Reward>("reward");
    // Stops the test here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, r.name);
    EXPECT_EQ(back->stars, 300);
    EXPECT_EQ(back->unlocks, r.unlocks);
}

TEST_F(QIOHelperTest, MissingEmptyAndBrokenObjectsGiveEmpty) {
    LogCapture log;
    EXPECT_FALSE(QIOHelper::GetData<Reward>("missing"));
    store.SetString("empty", "");
    EXPECT_FALSE(QIOHelper::GetData<Reward>("empty"));
    EXPECT_TRUE(log.records().empty());  // neither is parsed, neither is an error

    // Stored in escaped form, as SetData would leave it. The first row decodes to {"name": and the
    // last to {"name":5}, which is valid JSON but has a number where Reward needs a string.
    const struct {
        const char* stored;
        const char* why;
    } broken[] = {
        {"%7B%22name%22%3A", "cut short"},
        {"not+json", "not JSON"},
        {"%5B1%2C2%5D", "an array, not an object"},
        {"%7B%22name%22%3A5%7D", "a field of the wrong type"},
    };
    for (const auto& b : broken) {
        // Without this the count of one record below would include the errors of earlier rows.
        log.Clear();
        store.SetString("reward", b.stored);
        EXPECT_FALSE(QIOHelper::GetData<Reward>("reward")) << b.why;
        EXPECT_EQ(log.records().size(), 1u) << b.why;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "reward")) << b.why;
        EXPECT_EQ(store.GetString("reward"), b.stored) << "never overwritten";
    }
}

TEST(QIOHelperUrlTest, EscapesLikeAFormEncoder) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"AZaz09*-._", "AZaz09*-._"},
        {"a b", "a+b"},
        {"a+b&c=d/e?%~!'()", "a%2Bb%26c%3Dd%2Fe%3F%25%7E%21%27%28%29"},
        {"{\"k\":1}", "%7B%22k%22%3A1%7D"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {"\n\t", "%0A%09"},
    };
    // Each row is checked in both directions. Escaping works on UTF-8 bytes, so 中 becomes the
    // three groups %E4%B8%AD, while a space becomes a single plus sign.
    for (const auto& c : cases) {
        EXPECT_EQ(QIOHelper::UrlEncode(c.text), c.escaped) << c.text;
        EXPECT_EQ(QIOHelper::UrlDecode(c.escaped), c.text) << c.escaped;
    }
    EXPECT_EQ(QIOHelper::UrlDecode("%e4%b8%ad"), "中");     // lower-case hex reads too
    // The first '%' is followed by '+', which is no hex digit, and the last has one digit before
    // the text ends. Both stay, while the '+' between them still turns into a space.
    EXPECT_EQ(QIOHelper::UrlDecode("100%+%2"), "100% %2");  // stray '%' kept as it is
    const std::string chinese = "上次签到时间: 2026|12|23 第一次打开游戏!";
    EXPECT_EQ(QIOHelper::UrlDecode(QIOHelper::UrlEncode(chinese)), chinese);
}
