#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "new_file.h"

std::FILE* CreateNewFile(const std::filesystem::path& path) {
  // _O_EXCL is CreateFile's CREATE_NEW: a name that is taken fails, a link
  // included. _O_BINARY: no \r before each \n byte.
  const int fd =
      _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}
