// Input scripts: reading lines of timed events and refusing malformed ones with their line.
#include <gtest/gtest.h>

#include "engine/app/InputScript.h"

using namespace engine;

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
        EXPECT_FALSE(s.Parse(std::string("{\"at\": 0, \"key\": \"T\"}\n") + c.line, "s", error))
            << c.line;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.line << " -> " << error;
        EXPECT_TRUE(s.events().empty());
    }
}

TEST(InputScriptTest, RegisteredKindsRunWhenDue) {
    static std::vector<std::string> ran;  // the kind stays registered after the test
    ran.clear();
    InputScript::RegisterKind(
        "purchaseTest", [](const nlohmann::json& v, std::string&) { return v.is_string(); },
        [](const nlohmann::json& v, InputScript::Context& ctx, std::string& error) {
            if (v == "fail") {
                error = "refused";
                return false;
            }
            ran.push_back(v.get<std::string>());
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
    EXPECT_TRUE(s.RunDue(1.0, error));
    EXPECT_EQ(ran, (std::vector<std::string>{"gold_300"}));
    EXPECT_TRUE(s.RunDue(1.5, error));
    EXPECT_EQ(ran.back(), "next frame");
    EXPECT_FALSE(s.RunDue(2.0, error));
    EXPECT_EQ(error, "p:2: purchaseTest: refused");
}
