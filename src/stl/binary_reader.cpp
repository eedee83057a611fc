#include <cstring>
#include <fstream>
#include <memory>
#include <new>

#include "console_text.h"
#include "reader_common.h"
#include "stl.h"

namespace {

constexpr int kHeaderSize = 80;
constexpr int kRecordSize = 50;
constexpr std::streamoff kFirstRecord = 84;

// The file is little-endian whatever the host is: values are assembled from
// their bytes rather than read through a cast of the buffer.
std::uint32_t LittleEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

float LittleEndianFloat(const char* bytes) {
  const std::uint32_t bits = LittleEndian32(bytes);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

SVector3 ReadVector(const char* bytes) {
  return {LittleEndianFloat(bytes), LittleEndianFloat(bytes + 4), LittleEndianFloat(bytes + 8)};
}

}  // namespace

STriangle* LoadBinarySTL(const char* fileName, std::int32_t* count) {
  try {
    if (!fileName) throw LoadError(kMsgBadArgument);

    std::ifstream fin(fileName, std::ios::in | std::ios::binary);
    if (!fin.good() || IsDirectory(fileName)) throw LoadError(kMsgCannotOpen);

    char tmpBuff[kHeaderSize];
    if (!fin.read(tmpBuff, kHeaderSize).good()) throw LoadError(kMsgBadHeader);
    if (!fin.read(tmpBuff, 4).good()) throw LoadError(kMsgBadCount);
    *count = static_cast<std::int32_t>(LittleEndian32(tmpBuff));

    std::unique_ptr<STriangle[]> triangles;
    if (*count > 0) triangles.reset(new STriangle[static_cast<std::size_t>(*count)]);

    fin.seekg(kFirstRecord, std::ios::beg);
    for (std::int32_t i = 0; i < *count; ++i) {
      if (!fin.read(tmpBuff, kRecordSize).good()) throw LoadError(kMsgBadFormat);
      STriangle& tri = triangles[i];
      tri.vertex1 = ReadVector(tmpBuff + 12);
      tri.vertex2 = ReadVector(tmpBuff + 24);
      tri.vertex3 = ReadVector(tmpBuff + 36);
      ComputeFacetNormal(tri);
    }

    fin.clear();
    fin.close();
    return triangles.release();
  } catch (const LoadError& error) {
    ReportLoadFailure(error, count);
  } catch (const std::bad_alloc&) {
    ReportLoadFailure(LoadError(kMsgOutOfMemory), count);
  }
  return nullptr;
}
