// The program's texts in a Windows console: whatever code page the console is
// set to, the user reads them right, and the program leaves that code page as
// it found it. The test gives itself a console of its own, starts the program
// with a screen buffer of it as standard output, and reads back the characters
// the console holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The characters on row y of the screen buffer, without the blanks after them.
// A console that gives a wide character two cells marks the second; it is
// left out.
std::wstring Row(HANDLE buffer, SHORT y) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return L"<no screen buffer>";
  const SHORT width = info.dwSize.X;
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width));
  SMALL_RECT area = {0, y, static_cast<SHORT>(width - 1), y};
  if (!ReadConsoleOutputW(buffer, cells.data(), {width, 1}, {0, 0}, &area)) {
    return L"<unreadable>";
  }
  std::wstring row;
  for (const CHAR_INFO& cell : cells) {
    if (!(cell.Attributes & COMMON_LVB_TRAILING_BYTE)) row += cell.Char.UnicodeChar;
  }
  row.erase(row.find_last_not_of(L' ') + 1);
  return row;
}

// Runs the program in dir with buffer as its standard output, in this
// process's console; its exit status.
DWORD RunInConsole(HANDLE buffer, const std::string& dir, const char* environment) {
  std::string commandLine = std::string("\"") + STLVIEW_PATH + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = buffer;
  startup.hStdError = buffer;
  PROCESS_INFORMATION info;
  std::string block = environment;
  block += '\0';
  block += '\0';
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, &block[0],
                      dir.c_str(), &startup, &info)) {
    return 0xFFFFFFFF;
  }
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code;
}

struct SConsoleCase {
  UINT codePage;
  const char* environment;  // the program's whole environment: one variable
};

TEST(ConsoleWindowsTest, TextsReadRightWhateverTheConsolesCodePage) {
  // A console of the test's own, whatever the test was started with.
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << "no console could be made: " << GetLastError();
  const SConsoleCase cases[] = {
      {950, "LC_ALL=C"},
      {65001, "LC_ALL=C"},
      {437, "LC_ALL=C"},
      // What the environment asks for is for bytes in files and pipes, not here.
      {437, "LANG=zh_TW.UTF-8"},
  };
  const std::vector<std::wstring> expected = {
      L"讀檔失敗!", L"錯誤描述：檔名或路徑錯誤! 無法開啟檔案!", L"", L"匯入模型失敗!!"};
  for (const SConsoleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", " << c.environment);
    ASSERT_TRUE(SetConsoleOutputCP(c.codePage));
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(buffer, INVALID_HANDLE_VALUE);
    TempDir dir;  // no model file: the program writes its load-failure report
    EXPECT_EQ(RunInConsole(buffer, dir.path(), c.environment), 0u);
    std::vector<std::wstring> rows;
    for (SHORT y = 0; y < 4; ++y) rows.push_back(Row(buffer, y));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    }
    EXPECT_EQ(GetConsoleOutputCP(), c.codePage);
    CloseHandle(buffer);
  }
  FreeConsole();
}

}  // namespace
