#include <fcntl.h>
#include <unistd.h>

#include "new_file.h"

std::FILE* CreateNewFile(const std::filesystem::path& path) {
  // O_EXCL: a name that is taken fails, and a link is not followed.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}
