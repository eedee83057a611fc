// The program's texts in a Windows console: whatever code page the console is
// set to, the user reads them right, and the program leaves that code page as
// it found it. The test gives itself a console of its own, starts the program
// with a screen buffer of it as standard output, and reads back the characters
// the console holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_platform.h"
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

// The program's window, once it has one: its top-level window titled Test.
HWND ProgramWindow(DWORD pid) {
  HWND w = nullptr;
  while ((w = FindWindowExW(nullptr, w, nullptr, L"Test")) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid) return w;
  }
  return nullptr;
}

// Runs the program in dir with buffer as its standard output, in this
// process's console, with the environment's locale variables replaced by
// locale; closes its window, when it makes one, as its close box does. Its
// exit status, or -1 when it did not end in time.
long RunInConsole(HANDLE buffer, const std::string& dir, const std::string& locale) {
  std::string commandLine = std::string("\"") + STLVIEW_PATH + "\"";
  std::string block;
  for (const std::string& e : ChildEnvironment(_environ, {locale}, {"LC_ALL", "LC_CTYPE", "LANG"})) {
    block += e + '\0';
  }
  block += '\0';
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = buffer;  // standard error stays apart: freeglut's notes go there
  PROCESS_INFORMATION info;
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, &block[0],
                      dir.c_str(), &startup, &info)) {
    return -1;
  }
  // Far beyond what the program needs to load, show and close.
  const ULONGLONG giveUp = GetTickCount64() + 30000;
  while (WaitForSingleObject(info.hProcess, 20) == WAIT_TIMEOUT && GetTickCount64() < giveUp) {
    if (const HWND w = ProgramWindow(info.dwProcessId)) PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  DWORD code = 0;
  const bool ended = WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(info.hProcess, 1);
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return ended ? static_cast<long>(code) : -1;
}

struct SConsoleCase {
  UINT codePage;
  std::string locale;  // "NAME=value"
  bool model;          // a model file to load, or none
};

TEST(ConsoleWindowsTest, TextsReadRightWhateverTheConsolesCodePage) {
  // A console of the test's own, whatever the test was started with.
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << "no console could be made: " << GetLastError();
  const SConsoleCase cases[] = {
      {950, "LC_ALL=C", false},
      {65001, "LC_ALL=C", false},
      {437, "LC_ALL=C", false},
      // What the environment asks for is for bytes in files and pipes, not here.
      {437, "LANG=zh_TW.UTF-8", false},
      // The load report: texts with numbers written between them.
      {437, "LC_ALL=C", true},
      {950, "LC_ALL=C", true},
  };
  const std::vector<std::wstring> failed = {
      L"讀檔失敗!", L"錯誤描述：檔名或路徑錯誤! 無法開啟檔案!", L"", L"匯入模型失敗!!", L""};
  const std::vector<std::wstring> loaded = {
      L"成功匯入STL檔!!", L"", L"此模型共有:2個三角網格", L"邊界盒的中心為( 10 , 5 , 0 )", L""};
  // Two facets, a square, centre (10, 5, 0).
  const std::string model = BinaryStl({Tri({-30, 5, -40}, {-30, 5, 40}, {50, 5, -40}),
                                       Tri({-30, 5, 40}, {50, 5, 40}, {50, 5, -40})});
  for (const SConsoleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", " << c.locale
                                    << (c.model ? ", a model" : ", no model"));
    ASSERT_TRUE(SetConsoleOutputCP(c.codePage));
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(buffer, INVALID_HANDLE_VALUE);
    TempDir dir;
    if (c.model) dir.Write("key_binary.stl", model);
    EXPECT_EQ(RunInConsole(buffer, dir.path(), c.locale), 0);
    const std::vector<std::wstring>& expected = c.model ? loaded : failed;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(Row(buffer, static_cast<SHORT>(i)), expected[i]) << "row " << i;
    }
    EXPECT_EQ(GetConsoleOutputCP(), c.codePage);
    CloseHandle(buffer);
  }
  FreeConsole();
}

}  // namespace
