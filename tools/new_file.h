// Opening the sample model's file: only a new one, never a file or a link
// that is there already. One source file for each platform.
#pragma once

#include <cstdio>

// path created and opened for writing bytes as they are, or null with errno
// set (EEXIST when the name is taken, by a file, a folder or a link, even
// one that leads nowhere).
std::FILE* CreateNewFile(const char* path);
