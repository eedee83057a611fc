// How the console's texts reach standard output on this platform: one source
// file per platform (console_posix.cpp, console_windows.cpp).
#pragma once

#include <string>

// The Big5 text as UTF-8; the text unchanged when it cannot be converted.
std::string Big5ToUtf8(const char* big5);

// Readies standard output for the texts, once, before the first is written,
// and says whether they must be written as UTF-8 (otherwise as Big5 bytes).
// Where output goes to a file or a pipe, ConsoleWantsUtf8 decides. A Windows
// console gets its own stream buffer on std::cout instead, which takes the
// Big5 bytes and shows them right whatever code page the console is set to.
bool PrepareStandardOutput();

// Called where the program ends without having shown its window. A console
// that Windows made for this program alone (a double-click in Explorer) closes
// with it, before anyone could read the report: there it writes
// kTextPressAnyKey and waits for a key. Never when standard input or output is
// redirected, or in a console the program shares (started from cmd,
// PowerShell or a terminal), and never on POSIX, where a terminal outlives it.
void HoldOwnConsole();
