// The binary reader takes its records straight from the stream's buffer.
// These cases pin what that must keep where the buffer's refills meet the
// end of the file, and when reading the file fails outright.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_text.h"
#include "stl.h"
#include "test_support.h"

namespace {

std::string Report(const char* message) {
  return ConsoleText(kTextReadFailed) + ConsoleText(kTextErrorDescription) +
         ConsoleText(message) + "\n";
}

struct SLoad {
  STriangle* tris;
  std::int32_t count;
  std::string out;
};

SLoad Load(const std::string& file) {
  SLoad load{nullptr, -7, ""};
  testing::internal::CaptureStdout();
  load.tris = LoadBinarySTL(file.c_str(), &load.count);
  load.out = testing::internal::GetCapturedStdout();
  return load;
}

// The reader's stream buffer holds 64 KiB: these records fill it more than
// twice, and records straddle the refills.
constexpr int kManyCount = 3000;

struct STruncation {
  const char* name;
  std::size_t length;  // bytes of the many-record file that remain
  const char* message;
};

class BinaryReaderTruncated : public testing::TestWithParam<STruncation> {};

TEST_P(BinaryReaderTruncated, ReportsTheReadThatCameUpShort) {
  TempDir dir;
  const std::vector<STriangle> many(kManyCount, Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  const std::string full = BinaryStl(many);
  const SLoad load = Load(dir.Write("cut.stl", full.substr(0, GetParam().length)));
  EXPECT_EQ(load.tris, nullptr);
  EXPECT_EQ(load.count, 0);
  EXPECT_EQ(load.out, Report(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, BinaryReaderTruncated,
    testing::Values(STruncation{"AtFirstBufferEnd", 65536, kMsgBadFormat},
                    STruncation{"AtSecondBufferEnd", 131072, kMsgBadFormat},
                    STruncation{"LastRecordLessOne", 84 + 50 * kManyCount - 1, kMsgBadFormat}),
    [](const testing::TestParamInfo<STruncation>& info) { return info.param.name; });

// A file that opens but whose reading fails is reported like a short one,
// not ended by the stream's own exception.
TEST(BinaryReaderStream, FailedReadIsReportedAsShort) {
  const SLoad load = Load("/proc/self/mem");
  EXPECT_EQ(load.tris, nullptr);
  EXPECT_EQ(load.count, 0);
  EXPECT_EQ(load.out, Report(kMsgBadHeader));
}

}  // namespace
