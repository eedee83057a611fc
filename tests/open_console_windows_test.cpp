// stlview-open.exe started as Explorer starts it when a model is dragged onto
// it or opened with it: in a console of its own (CREATE_NEW_CONSOLE, as
// Wine's start gives it too), the model's name on a wide command line. The
// model shows, a failure waits for a key once, a console it shares does not
// wait, and nothing is left in the temporary folder. The test reads what the
// console shows through a screen buffer of its own console, which it gives
// the program as standard output, and types the key there.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console_text.h"
#include "test_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The characters on row y of the screen buffer, without the blanks after them.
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

INPUT_RECORD Key() {
  INPUT_RECORD r = {};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = TRUE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = 'A';
  r.Event.KeyEvent.uChar.UnicodeChar = L'a';
  return r;
}

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
  wide.pop_back();
  return wide;
}

// Two facets, a square, centre (10, 5, 0), in both forms.
std::string Square() {
  return BinaryStl({Tri({-30, 5, -40}, {-30, 5, 40}, {50, 5, -40}),
                    Tri({-30, 5, 40}, {50, 5, 40}, {50, 5, -40})});
}
const char kAsciiSquare[] =
    "solid square\nfacet normal 0 0 0\nouter loop\nvertex -30 5 -40\nvertex -30 5 40\n"
    "vertex 50 5 -40\nendloop\nendfacet\nfacet normal 0 0 0\nouter loop\nvertex -30 5 40\n"
    "vertex 50 5 40\nvertex 50 5 -40\nendloop\nendfacet\nendsolid square\n";

const std::wstring kPrompt = L"請按任意鍵關閉此視窗…";
const std::vector<std::wstring> kLoaded = {
    L"成功匯入STL檔!!", L"", L"此模型共有:2個三角網格", L"邊界盒的中心為( 10 , 5 , 0 )", L""};

struct SOpenCase {
  const char* name;
  std::wstring file;   // the model's name in the test's folder
  std::string bytes;   // its bytes; no file when empty
  bool ownConsole;
  std::vector<std::wstring> rows;  // the screen buffer afterwards, from the top
  bool holds;          // asks for a key, once, and waits for it
  bool window;         // shows the model's window
};

class OpenConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "no console could be made: " << GetLastError();
    input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit_, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(input_, INVALID_HANDLE_VALUE);
  }

  void TearDown() override {
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
    FreeConsole();
  }

  void Run(const SOpenCase& c) {
    SCOPED_TRACE(c.name);
    const HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit_,
                                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(buffer, INVALID_HANDLE_VALUE);
    TempDir dir, tmp;
    const fs::path model = fs::path(Wide(dir.path())) / c.file;
    if (!c.bytes.empty()) std::ofstream(model, std::ios::binary) << c.bytes;
    ASSERT_TRUE(FlushConsoleInputBuffer(input_));

    std::wstring commandLine =
        L"\"" + Wide(STLVIEW_OPEN_PATH) + L"\" \"" + model.wstring() + L"\"";
    std::string block;
    for (const std::string& e : ChildEnvironment(
             _environ, {"LC_ALL=C", "TMP=" + tmp.path(), "TEMP=" + tmp.path()},
             {"LANG", "LC_CTYPE", "STLVIEW_HOLD"})) {
      block += e + '\0';
    }
    block += '\0';
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input_;
    startup.hStdOutput = buffer;
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                               c.ownConsole ? CREATE_NEW_CONSOLE : 0, &block[0],
                               Wide(dir.path()).c_str(), &startup, &info));
    const SHORT promptRow = static_cast<SHORT>(c.rows.size() - 1);
    bool typed = false, shown = false;
    const ULONGLONG giveUp = GetTickCount64() + 30000;
    while (WaitForSingleObject(info.hProcess, 20) == WAIT_TIMEOUT && GetTickCount64() < giveUp) {
      // The window is the program's, a process of stlview-open's; no other
      // test's runs meanwhile (a CTest resource lock).
      if (const HWND w = FindWindowW(nullptr, L"Test")) {
        shown = true;
        PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      if (c.holds && !typed && Row(buffer, promptRow) == kPrompt) typed = Queue({Key()});
    }
    const bool ended = WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(info.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_TRUE(ended) << "still running after 30 s";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(typed, c.holds);
    EXPECT_EQ(shown, c.window);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Row(buffer, static_cast<SHORT>(i)), c.rows[i]) << "row " << i;
    }
    // Once: nothing after the prompt's row, and every key read.
    EXPECT_EQ(Row(buffer, static_cast<SHORT>(c.rows.size())), L"");
    DWORD pending = 9999;
    GetNumberOfConsoleInputEvents(input_, &pending);
    EXPECT_EQ(pending, 0u);
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "left in the temporary folder";
    if (!c.bytes.empty()) {
      std::ifstream in(model, std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), c.bytes);
    }
    CloseHandle(buffer);
  }

  bool Queue(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    return WriteConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()),
                              &written) &&
           written == records.size();
  }

  SECURITY_ATTRIBUTES inherit_ = {sizeof inherit_, nullptr, TRUE};
  HANDLE input_ = INVALID_HANDLE_VALUE;
};

std::vector<std::wstring> With(std::vector<std::wstring> rows, const std::wstring& last) {
  rows.back() = last;
  return rows;
}

TEST_F(OpenConsoleTest, DraggedOntoItAModelShowsAndAFailureWaitsForAKeyOnce) {
  const std::vector<std::wstring> cannotOpen = {
      L"讀檔失敗!", L"錯誤描述：檔名或路徑錯誤! 無法開啟檔案!", L"", L"匯入模型失敗!!", L""};
  const std::vector<std::wstring> noOuter = {L"讀檔失敗!", L"錯誤描述：格式不合(無outer)", L"",
                                             L"匯入模型失敗!!", L""};
  const SOpenCase cases[] = {
      {"a binary model with a Chinese name", L"鑰匙模型.stl", Square(), true, kLoaded, false,
       true},
      {"an ASCII model with spaces in its name", L"my square model.stl", kAsciiSquare, true,
       kLoaded, false, true},
      {"a missing file with a Chinese name: the program waits", L"不存在的模型.stl", "", true,
       With(cannotOpen, kPrompt), true, false},
      {"an ASCII model that fails, spaces in its name: stlview-open waits", L"bad model.stl",
       "solid bad\nfacet normal 0 0 0\n", true, With(noOuter, kPrompt), true, false},
      {"a missing file in a console it shares: no wait", L"不存在的模型.stl", "", false,
       cannotOpen, false, false},
  };
  for (const SOpenCase& c : cases) Run(c);
}

// A stlview-open terminated outright cannot remove its folder, but its job
// ends the program with it. (Its console control handler, for Ctrl-C,
// Ctrl-Break and the console's close, is not tested here: Wine 8's
// GenerateConsoleCtrlEvent fails, so no test can send those events.)
TEST_F(OpenConsoleTest, ATerminatedStlviewOpenEndsTheProgramToo) {
  TempDir dir, tmp;
  const fs::path model = fs::path(Wide(dir.path())) / L"鑰匙模型.stl";
  std::ofstream(model, std::ios::binary) << Square();
  std::wstring commandLine =
      L"\"" + Wide(STLVIEW_OPEN_PATH) + L"\" \"" + model.wstring() + L"\"";
  std::string block;
  for (const std::string& e : ChildEnvironment(
           _environ, {"LC_ALL=C", "TMP=" + tmp.path(), "TEMP=" + tmp.path()}, {"STLVIEW_HOLD"})) {
    block += e + '\0';
  }
  block += '\0';
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, &block[0],
                             Wide(dir.path()).c_str(), &startup, &info));
  HWND w = nullptr;
  const ULONGLONG giveUp = GetTickCount64() + 30000;
  while (!(w = FindWindowW(nullptr, L"Test")) && GetTickCount64() < giveUp &&
         WaitForSingleObject(info.hProcess, 20) == WAIT_TIMEOUT) {
  }
  EXPECT_NE(w, nullptr) << "no window titled Test";
  TerminateProcess(info.hProcess, 9);
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // The program's window goes with the program.
  const ULONGLONG windowGone = GetTickCount64() + 30000;
  while (FindWindowW(nullptr, L"Test") && GetTickCount64() < windowGone) Sleep(20);
  EXPECT_EQ(FindWindowW(nullptr, L"Test"), nullptr) << "the program is still running";
}

}  // namespace
