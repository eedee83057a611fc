#include "model_form.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kRecordBytes = 50;
// Records are gathered into blocks of about a megabyte for each write.
constexpr std::size_t kRecordsPerBlock = 20000;

// The header of a converted file: not "solid", so that no reader takes it
// for ASCII.
const char kHeader[] = "binary STL written by stlview-open from an ASCII model";

unsigned char* PutU32(unsigned char* out, std::uint32_t v) {
  out[0] = static_cast<unsigned char>(v & 0xFF);
  out[1] = static_cast<unsigned char>(v >> 8 & 0xFF);
  out[2] = static_cast<unsigned char>(v >> 16 & 0xFF);
  out[3] = static_cast<unsigned char>(v >> 24 & 0xFF);
  return out + 4;
}

unsigned char* PutVector(unsigned char* out, const SVector3& v) {
  for (const float f : {v.x, v.y, v.z}) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    out = PutU32(out, bits);
  }
  return out;
}

bool WriteAll(std::FILE* out, const unsigned char* bytes, std::size_t n) {
  return std::fwrite(bytes, 1, n, out) == n;
}

}  // namespace

ModelForm FormOf(const SModelHead& head) {
  if (!head.regular) return ModelForm::kAsIs;
  if (head.length >= 84) {
    const unsigned char* c = head.bytes + kHeaderBytes;
    const std::uint64_t count = c[0] | std::uint64_t{c[1]} << 8 | std::uint64_t{c[2]} << 16 |
                                std::uint64_t{c[3]} << 24;
    if (head.size == 84 + kRecordBytes * count) return ModelForm::kBinary;
  }
  if (head.length >= 5 && std::memcmp(head.bytes, "solid", 5) == 0) return ModelForm::kAscii;
  return ModelForm::kAsIs;
}

bool WriteBinaryModel(std::FILE* out, const STriangle* tris, std::int32_t count) {
  unsigned char start[kHeaderBytes + 4] = {};
  std::memcpy(start, kHeader, sizeof kHeader - 1);
  PutU32(start + kHeaderBytes, static_cast<std::uint32_t>(count));
  if (!WriteAll(out, start, sizeof start)) return false;
  std::vector<unsigned char> block(kRecordsPerBlock * kRecordBytes);
  for (std::int32_t done = 0; done < count;) {
    unsigned char* p = block.data();
    const std::int32_t end =
        count - done > static_cast<std::int32_t>(kRecordsPerBlock)
            ? done + static_cast<std::int32_t>(kRecordsPerBlock)
            : count;
    for (; done < end; ++done) {
      const STriangle& t = tris[done];
      p = PutVector(p, t.normal);
      p = PutVector(p, t.vertex1);
      p = PutVector(p, t.vertex2);
      p = PutVector(p, t.vertex3);
      *p++ = 0;
      *p++ = 0;
    }
    if (!WriteAll(out, block.data(), static_cast<std::size_t>(p - block.data()))) return false;
  }
  return std::fflush(out) == 0;
}
