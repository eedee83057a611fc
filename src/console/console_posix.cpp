#include <iconv.h>

#include <cstring>

#include "console_output.h"
#include "console_text.h"

std::string Big5ToUtf8(const char* big5) {
  iconv_t cd = iconv_open("UTF-8", "CP950");
  if (cd == reinterpret_cast<iconv_t>(-1)) return big5;
  // A Big5 character of two bytes becomes at most three UTF-8 bytes.
  size_t inLeft = std::strlen(big5);
  std::string out(inLeft * 2 + 1, '\0');
  char* in = const_cast<char*>(big5);
  char* outPtr = &out[0];
  size_t outLeft = out.size();
  size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return big5;
  out.resize(out.size() - outLeft);
  return out;
}

// A terminal takes the bytes as they are written: the environment says how.
bool PrepareStandardOutput() { return ConsoleWantsUtf8(); }

void HoldOwnConsole() {}
