// The fuzz targets over their committed inputs: the corpus that fuzzing grew (minimised),
// the inputs that once crashed a reader, and the seeds. One test per target; a crash or a
// sanitizer report in any input fails it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#define FUZZ_TARGET(name) extern "C" int BallstreamFuzz_##name(const uint8_t*, size_t);
#include "FuzzTargets.inc"
#undef FUZZ_TARGET

namespace {

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

const FuzzTarget kTargets[] = {
#define FUZZ_TARGET(name) {#name, BallstreamFuzz_##name},
#include "FuzzTargets.inc"
#undef FUZZ_TARGET
};

/// The target's name in test names and messages.
void PrintTo(const FuzzTarget& target, std::ostream* os) {
    *os << target.name;
}

class FuzzCorpusTest : public ::testing::TestWithParam<FuzzTarget> {};

}  // namespace

TEST_P(FuzzCorpusTest, EveryCommittedInputRunsCleanly) {
    const FuzzTarget& target = GetParam();
    std::vector<fs::path> inputs;
    for (const char* kind : {"corpus", "seeds"}) {
        const fs::path dir = fs::path(BALLSTREAM_FUZZ_DIR) / kind / target.name;
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) inputs.push_back(e.path());
    }
    ASSERT_FALSE(inputs.empty()) << "no inputs for " << target.name;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& target) {
                             return std::string(target.param.name);
                         });
