// Files the game writes in its data folder: never through a link planted under their name,
// never into a file that has another name elsewhere; the analytics client as their writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/analytics/JsonLinesAnalyticsClient.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFile.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Opening a path here follows links, and a file that can't be opened gives an empty string, so
// comparing with "keep me" also fails if the outside file has vanished.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// What can be found under a data file's name instead of the file itself.
struct Plant {
    const char* what;
    // Puts the plant at `at`, a path that must still be free; `outside` already exists, which the
    // hard link needs.
    void (*make)(const std::string& at, const std::string& outside);
    // The exact reason `Append` must give; the refusals of `Replace` and `Read` are checked
    // without their text.
    const char* why;
};

const Plant kPlants[] = {
    {"a link to a file outside",
     [](const std::string& at, const std::string& outside) { fs::create_symlink(outside, at); },
     "a symbolic link"},
    {"a dangling link",
     [](const std::string& at, const std::string& outside) {
         // The target doesn't exist, so a write that followed this link would create it outside
         // the folder; the test looks for that ".new" file afterwards.
         fs::create_symlink(outside + ".new", at);
     },
     "a symbolic link"},
    {"a hard link to a file outside",
     [](const std::string& at, const std::string& outside) { fs::create_hard_link(outside, at); },
     "a file with other names (a hard link)"},
    // Opened for writing without a reader, a pipe refuses at once (ENXIO).
    {"a pipe", [](const std::string& at, const std::string&) { ::mkfifo(at.c_str(), 0600); },
     "No such device or address"},
    {"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); },
     "Is a directory"},
};

}  // namespace

TEST(DataFileTest, WritesAndReadsOnlyThePlainFilesOfTheFolder) {
    for (const Plant& p : kPlants) {
        SCOPED_TRACE(p.what);
        // Fresh folders for each plant, so "data.txt" is free and the outside file is untouched by
        // the previous case.
        prefs_test::TempDir outsideDir, dir;
        const std::string outside = outsideDir.file("precious.txt");
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before anything is linked to it.
        std::ofstream(outside) << "keep me";
        p.make(dir.file("data.txt"), outside);

        std::string why, text;
        EXPECT_FALSE(DataFile::Append(dir.path(), "data.txt", "line\n", why));
        EXPECT_EQ(why, p.why);
        EXPECT_FALSE(DataFile::Replace(dir.path(), "data.txt", "new", why));
        EXPECT_FALSE(DataFile::Read(dir.path(), "data.txt", 100, text, why));
        // A hard link shares its content with the outside file, so even a write in place would
        // show here.
        EXPECT_EQ(ReadAll(outside), "keep me");
        EXPECT_FALSE(fs::exists(outside + ".new"));
    }
    prefs_test::TempDir dir;
    std::string why, text;
    EXPECT_TRUE(DataFile::Replace(dir.path(), "a.txt", "one\n", why)) << why;
    EXPECT_TRUE(DataFile::Append(dir.path(), "a.txt", "two\n", why)) << why;
    EXPECT_TRUE(DataFile::Read(dir.path(), "a.txt", 100, text, why)) << why;
    EXPECT_EQ(text, "one\ntwo\n");
    // Shorter than the 8 bytes already there: overwriting only the start would leave "3ne\ntwo\n",
    // not "3".
    EXPECT_TRUE(DataFile::Replace(dir.path(), "a.txt", "3", why));
    EXPECT_EQ(ReadAll(dir.file("a.txt")), "3");
    // The file holds one byte, so a limit of 0 is exceeded by the smallest possible content.
    EXPECT_FALSE(DataFile::Read(dir.path(), "a.txt", 0, text, why));
    EXPECT_EQ(why, "larger than 0 bytes");
    EXPECT_FALSE(DataFile::Read(dir.path(), "b.txt", 100, text, why));
    EXPECT_EQ(why, "absent");
    EXPECT_FALSE(DataFile::Append(dir.path(), "../a.txt", "x", why));
    EXPECT_EQ(why, "not a plain file name");
}

TEST(DataFileTest, AnalyticsNeverWritesThroughAPlantedLink) {
    for (const char* name : {"analytics.jsonl", "analytics-device-id"}) {
        SCOPED_TRACE(name);
        prefs_test::TempDir outsideDir, dir;
        const std::string outside = outsideDir.file("precious.txt");
        std::ofstream(outside) << "keep me";
        fs::create_symlink(outside, dir.file(name));
        LogCapture log;
        {
            // The inner scope destroys the client before the checks, so whatever it writes while
            // closing is covered too.
            JsonLinesAnalyticsClient client(dir.path());
            const std::string id = client.DeviceId();
            // "keep me" has 7 characters, so a length of 32 also shows that the linked file's text
            // was not taken as the id.
            EXPECT_EQ(id.size(), 32u);  // a fresh one, for this run at least
            client.SendEvent("进入页面", {{"界面名称", "开始界面"}});
            client.End();
        }
        EXPECT_EQ(ReadAll(outside), "keep me");
        EXPECT_TRUE(fs::is_symlink(dir.file(name)));  // left as it was found
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string(name) + " (a symbolic link)"))
            << name;
    }
}
