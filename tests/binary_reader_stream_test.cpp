// The binary reader takes its records straight from the stream's buffer.
// These cases pin what that must keep: every record intact across the
// buffer's refills, and each short or unreadable file reported with the
// message of the read that came up short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_text.h"
#include "stl.h"
#include "test_support.h"

namespace {

// Distinct, irregular vertices, so that a record taken from the wrong
// offset cannot match.
std::vector<STriangle> ManyTriangles(int count) {
  std::vector<STriangle> tris;
  for (int i = 0; i < count; ++i) {
    const float a = 0.25f * float(i) + 1.0f / 3.0f, b = float(i % 7) - 2.5f;
    tris.push_back(Tri({a, b, 1.5f}, {a + 1.0f, b * 0.5f, -2.0f}, {a - b, 3.0f, float(i)}));
  }
  return tris;
}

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

// More than 8 KiB of records, so the stream refills its buffer several
// times and records straddle the refills.
constexpr int kManyCount = 1000;

TEST(BinaryReaderStream, RecordsSurviveEveryBufferRefill) {
  TempDir dir;
  const std::vector<STriangle> expected = ManyTriangles(kManyCount);
  const SLoad load = Load(dir.Write("many.stl", BinaryStl(expected)));
  ASSERT_NE(load.tris, nullptr);
  EXPECT_EQ(load.out, "");
  ASSERT_EQ(load.count, kManyCount);
  for (int i = 0; i < kManyCount; ++i) {
    STriangle want = expected[i];
    ComputeFacetNormal(want);
    const float* got = &load.tris[i].normal.x;
    const float* exp = &want.normal.x;
    for (int k = 0; k < 12; ++k) {
      ASSERT_TRUE(SameBits(got[k], exp[k])) << "triangle " << i << " float " << k;
    }
  }
  delete[] load.tris;
}

struct STruncation {
  const char* name;
  std::size_t length;  // bytes of the many-record file that remain
  const char* message;
};

class BinaryReaderTruncated : public testing::TestWithParam<STruncation> {};

TEST_P(BinaryReaderTruncated, ReportsTheReadThatCameUpShort) {
  TempDir dir;
  const std::string full = BinaryStl(ManyTriangles(kManyCount));
  const SLoad load = Load(dir.Write("cut.stl", full.substr(0, GetParam().length)));
  EXPECT_EQ(load.tris, nullptr);
  EXPECT_EQ(load.count, 0);
  EXPECT_EQ(load.out, Report(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, BinaryReaderTruncated,
    testing::Values(STruncation{"Empty", 0, kMsgBadHeader},
                    STruncation{"HeaderLessOne", 79, kMsgBadHeader},
                    STruncation{"HeaderOnly", 80, kMsgBadCount},
                    STruncation{"CountLessOne", 83, kMsgBadCount},
                    STruncation{"CountOnly", 84, kMsgBadFormat},
                    STruncation{"FirstRecordLessOne", 84 + 49, kMsgBadFormat},
                    STruncation{"AtFirstBufferEnd", 8192, kMsgBadFormat},
                    STruncation{"AtSecondBufferEnd", 16384, kMsgBadFormat},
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
