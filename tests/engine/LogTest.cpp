// The runtime's log: long messages are cut at a character boundary with their full length.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

using namespace engine;

TEST(LogTest, LongMessagesAreCutWithTheirFullLength) {
    LogCapture log;
    Log::Warning(std::string(Log::kMaxMessageBytes, 'a'));  // at the limit: kept whole
    Log::Warning("value: " + std::string(1 << 20, 'x'));
    // A cut that would fall inside a three-byte character moves before it.
    Log::Error(std::string(Log::kMaxMessageBytes - 1, 'b') + "时间");
    ASSERT_EQ(log.records().size(), 3u);
    EXPECT_EQ(log.records()[0].message, std::string(Log::kMaxMessageBytes, 'a'));
    EXPECT_EQ(log.records()[1].message,
              "value: " + std::string(Log::kMaxMessageBytes - 7, 'x') + "… (1048583 bytes)");
    EXPECT_EQ(log.records()[2].message,
              std::string(Log::kMaxMessageBytes - 1, 'b') + "… (1005 bytes)");
}
