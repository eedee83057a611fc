// What the readers need from the operating system beyond the standard
// library: one small seam, with one source file for each platform.
#pragma once

#include <cstddef>

// A directory opens like a file on this platform but can never be read as one.
bool IsDirectory(const char* fileName);

// Asks for huge pages over the 2 MiB-aligned interior of a block that is about
// to be filled front to back. They spare most of the first-touch faults, one
// for every 4 KiB page otherwise, which cost more than the parsing of a file.
// Where the platform has no such advice, it does nothing.
void AdviseHugePages(void* block, std::size_t bytes);
