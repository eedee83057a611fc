// What the readers need from the operating system beyond the standard
// library: one small seam, with one source file for each platform.
#pragma once

#include <cstddef>
#include <cstdint>

// A directory opens like a file on this platform but can never be read as one.
bool IsDirectory(const char* fileName);

// Asks for huge pages over the 2 MiB-aligned interior of a block that is about
// to be filled front to back. They spare most of the first-touch faults, one
// for every 4 KiB page otherwise, which cost more than the parsing of a file.
// Where the platform has no such advice, it does nothing.
void AdviseHugePages(void* block, std::size_t bytes);

// The size in bytes of the named file when it is a regular file, or -1 for
// anything else (a pipe, a device, a directory) and for a file that cannot be
// examined: only a regular file's size says what a read of it will find.
std::int64_t RegularFileSize(const char* fileName);
