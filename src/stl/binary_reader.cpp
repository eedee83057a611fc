#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>

#include "console_text.h"
#include "platform.h"
#include "stl.h"

namespace {

constexpr int kHeaderSize = 80;
constexpr int kRecordSize = 50;
constexpr std::streamoff kFirstRecord = 84;
// Normals are computed for a block of records once the block's vertices are
// in: one normal is a long chain of dependent steps, and a run of them keeps
// the processor busy where one after each read would leave it waiting. A
// block stays in the first-level cache.
constexpr std::int32_t kNormalBlock = 256;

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

inline SVector3 ReadVector(const char* bytes) {
  return {LittleEndianFloat(bytes), LittleEndianFloat(bytes + 4), LittleEndianFloat(bytes + 8)};
}

// The get area of a file buffer, which std::filebuf keeps to its own
// members: reached through a pointer to those members, named in a class
// derived from it.
struct SGetArea : std::filebuf {
  static std::streamsize Available(std::filebuf& buf) {
    return (buf.*&SGetArea::egptr)() - (buf.*&SGetArea::gptr)();
  }
  static void Take(std::filebuf& buf, char* dest, std::streamsize size) {
    std::memcpy(dest, (buf.*&SGetArea::gptr)(), static_cast<std::size_t>(size));
    (buf.*&SGetArea::gbump)(static_cast<int>(size));
  }
};

// sgetn with istream::read's stream states: a short count sets eof and
// fail; a failed read from the file sets bad.
__attribute__((noinline)) bool ReadFromFile(std::ifstream& fin, char* dest,
                                            std::streamsize size) {
  try {
    if (fin.rdbuf()->sgetn(dest, size) == size) return true;
    fin.setstate(std::ios::eofbit | std::ios::failbit);
  } catch (const std::ios_base::failure&) {
    fin.setstate(std::ios::badbit);
  }
  return false;
}

// istream::read without its per-call sentry: the same bytes and the same
// stream state (nothing is taken from a stream that is not good), at a
// fraction of the cost for a 50-byte record. A record that lies whole in the
// stream's buffer is copied from there directly, as sgetn would copy it
// after two calls of its own.
inline bool ReadFull(std::ifstream& fin, char* dest, std::streamsize size) {
  if (!fin.good()) return false;
  std::filebuf& buf = *fin.rdbuf();
  if (SGetArea::Available(buf) < size) return ReadFromFile(fin, dest, size);
  SGetArea::Take(buf, dest, size);
  return true;
}

}  // namespace

STriangle* LoadBinarySTL(const char* fileName, std::int32_t* count) {
  try {
    if (!fileName) throw LoadError(kMsgBadArgument);

    // A larger buffer than the stream's own takes the file in fewer reads.
    char streamBuff[1 << 16];
    std::ifstream fin;
    fin.rdbuf()->pubsetbuf(streamBuff, sizeof streamBuff);
    fin.open(fileName, std::ios::in | std::ios::binary);
    if (!fin.good() || IsDirectory(fileName)) throw LoadError(kMsgCannotOpen);

    char tmpBuff[kHeaderSize];
    if (!ReadFull(fin, tmpBuff, kHeaderSize)) throw LoadError(kMsgBadHeader);
    if (!ReadFull(fin, tmpBuff, 4)) throw LoadError(kMsgBadCount);
    *count = static_cast<std::int32_t>(LittleEndian32(tmpBuff));

    std::unique_ptr<STriangle[]> triangles;
    if (*count > 0) {
      const std::size_t n = static_cast<std::size_t>(*count);
      triangles.reset(new STriangle[n]);
      AdviseHugePages(triangles.get(), n * sizeof(STriangle));
    }

    fin.seekg(kFirstRecord, std::ios::beg);
    std::int32_t end = 0;
    for (std::int32_t first = 0; first < *count; first = end) {
      end = first + std::min(*count - first, kNormalBlock);
      for (std::int32_t i = first; i < end; ++i) {
        if (!ReadFull(fin, tmpBuff, kRecordSize)) throw LoadError(kMsgBadFormat);
        STriangle& tri = triangles[i];
        tri.vertex1 = ReadVector(tmpBuff + 12);
        tri.vertex2 = ReadVector(tmpBuff + 24);
        tri.vertex3 = ReadVector(tmpBuff + 36);
      }
      for (std::int32_t i = first; i < end; ++i) ComputeFacetNormal(triangles[i]);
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
