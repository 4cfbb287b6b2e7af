// Input scripts: reading lines of timed events and refusing malformed ones with their line,
// and reading only regular files of a sane size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app/InputScript.h"

using namespace engine;

// Feeds script text, files and clock values to fresh InputScript objects, then checks the events
// they hold or the error they return. Parse turns text into events ordered by time and puts the
// name it is given in front of its errors; Load starts from a path instead. RunDue takes the
// current time and hands due events to the functions registered for their kind. Those
// registrations are shared by the whole process, while events belong to one script.
TEST(InputScriptTest, ReadsEventsInTimeOrderSkippingBlankAndCommentLines) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(
        s.Parse("{\"at\": 2, \"key\": \"back\"}\n\n# a note\n"
                "{\"at\": 0.5, \"tap\": \"btnShop\"}\n{\"at\": 0.5, \"down\": [10, 20]}\n"
                "{\"at\": 3, \"key\": \"T\"}\r\n{\"at\": 4, \"move\": [1, 2]}\n{\"at\": 4, \"up\": "
                "[1, 2]}\n",
                "s.jsonl", error))
        << error;
    ASSERT_EQ(s.events().size(), 6u);
    EXPECT_EQ(s.events()[0].kind, "tap");  // same moment: file order kept
    EXPECT_EQ(s.events()[1].kind, "down");
    EXPECT_EQ(s.events()[2].kind, "key");
    // Blank and comment lines count towards the number: the tap is the second event written but
    // stands on the fourth line of the text.
    EXPECT_EQ(s.events()[0].line, 4);
}

TEST(InputScriptTest, MalformedLinesNameTheirLine) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"{\"at\": 1, \"tap\": ", "s:2: expected one JSON object"},
        {"[1, 2]", "s:2: expected one JSON object"},
        {"{\"tap\": \"x\"}", "s:2: \"at\" must be"},
        {"{\"at\": -1, \"tap\": \"x\"}", "s:2: \"at\" must be"},
        {"{\"at\": 1, \"fly\": 3}", "s:2: unknown kind \"fly\""},
        {"{\"at\": 1}", "s:2: no event on the line"},
        {"{\"at\": 1, \"tap\": \"a\", \"key\": \"T\"}", "s:2: one kind per line"},
        {"{\"at\": 1, \"down\": [1]}", "s:2: down: expected [x, y]"},
        {"{\"at\": 1, \"key\": \"Q\"}", "s:2: key: expected \"back\" or \"T\""},
        {"{\"at\": 1, \"tap\": 5}", "s:2: tap: expected a widget name"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        // A valid first line puts the bad one second, so "s:2:" shows that lines are really
        // counted.
        EXPECT_FALSE(s.Parse(std::string("{\"at\": 0, \"key\": \"T\"}\n") + c.line, "s", error))
            << c.line;
        // rfind with position 0 can match only at the start, so this compares a prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.line << " -> " << error;
        EXPECT_TRUE(s.events().empty());
    }
}

TEST(InputScriptTest, RegisteredKindsRunWhenDue) {
    static std::vector<std::string> ran;  // the kind stays registered after the test
    // The static list outlives the test body, so a repeated run in one process would otherwise
    // start with old entries.
    ran.clear();
    InputScript::RegisterKind(
        "purchaseTest", [](const nlohmann::json& v, std::string&) { return v.is_string(); },
        [](const nlohmann::json& v, InputScript::Context& ctx, std::string& error) {
            // Returning false stops the run; the short reason comes back wrapped with place and
            // kind, as "p:2: purchaseTest: refused".
            if (v == "fail") {
                error = "refused";
                return false;
            }
            ran.push_back(v.get<std::string>());
            // Work put in ctx.later waits for the following RunDue: after the call at 1.0 the list
            // holds only "gold_300", and the call at 1.5, with no event due, adds "next frame".
            ctx.later->push_back([] { ran.push_back("next frame"); });
            return true;
        });
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.Parse(
        "{\"at\": 1, \"purchaseTest\": \"gold_300\"}\n{\"at\": 2, \"purchaseTest\": \"fail\"}", "p",
        error));
    EXPECT_TRUE(s.RunDue(0.5, error));
    EXPECT_TRUE(ran.empty());
    // An event is due once the time reaches its own, equality included.
    EXPECT_TRUE(s.RunDue(1.0, error));
    EXPECT_EQ(ran, (std::vector<std::string>{"gold_300"}));
    EXPECT_TRUE(s.RunDue(1.5, error));
    EXPECT_EQ(ran.back(), "next frame");
    EXPECT_FALSE(s.RunDue(2.0, error));
    EXPECT_EQ(error, "p:2: purchaseTest: refused");
}

TEST(InputScriptTest, DeepOrLongLinesAreRefusedWithTheirLine) {
    struct Case {
        const char* what;
        std::string line;
        const char* expected;
    };
    // The first line is also far over 4096 bytes, yet nesting is what gets reported. The limit has
    // to act before a recursive parser could exhaust the stack.
    const Case cases[] = {
        {"a value a million deep",
         "{\"at\": 1, \"tap\": " + std::string(1000000, '[') + std::string(1000000, ']') + "}",
         "s:2: nesting deeper than 32"},
        {"a line of 5000 bytes", "{\"at\": 1, \"tap\": \"" + std::string(5000, 'b') + "\"}",
         "s:2: a line longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse("{\"at\": 0, \"key\": \"T\"}\n" + c.line + "\n", "s", error))
            << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
    }
    // Brackets in a string are text; a comment line's brackets count for nothing.
    InputScript s;
    std::string error;
    // A hundred brackets would exceed the depth limit of 32 if those inside quotes were counted.
    EXPECT_TRUE(s.Parse("# {{{{ [[[[\n{\"at\": 1, \"tap\": \"" + std::string(100, '[') + "\"}\n",
                        "s", error))
        << error;
}

TEST(InputScriptTest, OnlyARegularFileOfASaneSizeIsRead) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bs_script_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder");
    std::ofstream(dir / "ok.jsonl") << "{\"at\": 0, \"key\": \"T\"}\n";
    std::filesystem::create_symlink(dir / "ok.jsonl", dir / "link.jsonl");
    // A sparse file larger than the limit: nothing of it needs to be read to refuse it.
    std::ofstream(dir / "huge.jsonl").close();
    std::filesystem::resize_file(dir / "huge.jsonl", InputScript::kMaxFileBytes + 1);
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
    // file's type must be found out without such an open.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* why;  ///< empty: read
    };
    // A link is judged by its target. /dev/zero never ends and reports no useful size, so a size
    // check alone could not refuse it.
    const Case cases[] = {
        {(dir / "ok.jsonl").string(), ""},
        {(dir / "link.jsonl").string(), ""},
        {(dir / "folder").string(), "a folder, not a file"},
        {"/dev/zero", "not a regular file"},
        {(dir / "pipe").string(), "not a regular file"},
        {(dir / "huge.jsonl").string(), "larger than 16777216 bytes"},
        {(dir / "missing.jsonl").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        const bool read = s.Load(c.path, error);
        if (!*c.why) {
            EXPECT_TRUE(read) << c.path << ": " << error;
            EXPECT_EQ(s.events().size(), 1u);
        } else {
            EXPECT_FALSE(read) << c.path;
            EXPECT_EQ(error, c.path + ": cannot read the script: " + c.why);
        }
    }
    std::filesystem::remove_all(dir);
}
