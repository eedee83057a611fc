// The program's texts in a Windows console: whatever code page the console is
// set to, the user reads them right, and the program leaves that code page as
// it found it. The test gives itself a console of its own, starts the program
// with a screen buffer of it as standard output, and reads back the characters
// the console holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console_text.h"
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

// One key event as the console's keyboard makes it.
INPUT_RECORD Key(bool down) {
  INPUT_RECORD r = {};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = 'A';
  r.Event.KeyEvent.uChar.UnicodeChar = L'a';
  return r;
}

INPUT_RECORD Focus() {
  INPUT_RECORD r = {};
  r.EventType = FOCUS_EVENT;
  r.Event.FocusEvent.bSetFocus = TRUE;
  return r;
}

bool Queue(HANDLE input, const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  return WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) &&
         written == records.size();
}

DWORD PendingInput(HANDLE input) {
  DWORD n = 0;
  return GetNumberOfConsoleInputEvents(input, &n) ? n : 9999;
}

struct SHoldCase {
  const char* name;
  bool ownConsole;  // a console made for the program alone, as a double-click gives it
  bool inFromNul;   // standard input redirected
  bool outToFile;   // standard output redirected
  std::string model;  // key_binary.stl's bytes; none when empty
  std::vector<std::wstring> rows;  // the screen buffer afterwards, from the top
  bool holds;       // the last row is the prompt, and the program waits for a key
};

const std::wstring kPrompt = L"請按任意鍵關閉此視窗…";

// Two facets, a square, centre (10, 5, 0), and what its load writes.
std::string Square() {
  return BinaryStl({Tri({-30, 5, -40}, {-30, 5, 40}, {50, 5, -40}),
                    Tri({-30, 5, 40}, {50, 5, 40}, {50, 5, -40})});
}
const std::vector<std::wstring> kLoaded = {
    L"成功匯入STL檔!!", L"", L"此模型共有:2個三角網格", L"邊界盒的中心為( 10 , 5 , 0 )"};

std::vector<std::wstring> With(std::vector<std::wstring> rows, const std::wstring& last) {
  rows.push_back(last);
  return rows;
}

// When a console is the program's own and it ends without its window, it asks
// for a key and waits for it. CREATE_NEW_CONSOLE gives the program a console
// of its own, attached to it alone, as Explorer's double-click (and Wine's
// start) does; its standard handles are this test's console's, so that the
// test reads what it writes and types the key without attaching to the
// program's console, which would make it a shared one.
class ConsoleHoldTest : public testing::Test {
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

  void Run(const SHoldCase& c) {
    SCOPED_TRACE(c.name);
    const HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit_,
                                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(buffer, INVALID_HANDLE_VALUE);
    TempDir dir;
    if (!c.model.empty()) dir.Write("key_binary.stl", c.model);
    const std::string outPath = dir.path() + "\\report.txt";
    const HANDLE in = c.inFromNul ? CreateFileA("NUL", GENERIC_READ, 0, &inherit_,
                                                OPEN_EXISTING, 0, nullptr)
                                  : input_;
    // Shared: Wine's console host for the new console inherits the handles
    // too, and may hold them a little longer than the program.
    const HANDLE out = c.outToFile ? CreateFileA(outPath.c_str(), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit_,
                                                 CREATE_ALWAYS, 0, nullptr)
                                   : buffer;
    // A key pressed before the program ends must not be the one that closes it.
    ASSERT_TRUE(FlushConsoleInputBuffer(input_));
    ASSERT_TRUE(Queue(input_, {Key(true)}));

    std::string commandLine = std::string("\"") + STLVIEW_PATH + "\"";
    std::string block;
    for (const std::string& e : ChildEnvironment(_environ, {"LC_ALL=C"}, {"LANG", "LC_CTYPE"})) {
      block += e + '\0';
    }
    block += '\0';
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                               c.ownConsole ? CREATE_NEW_CONSOLE : 0, &block[0],
                               dir.path().c_str(), &startup, &info));
    // The prompt is typed at once it shows: a focus change and a key's release
    // first, which must not end the wait, then a key pressed.
    const SHORT promptRow = static_cast<SHORT>(c.rows.size() - 1);
    bool typed = false;
    const ULONGLONG giveUp = GetTickCount64() + 30000;
    while (WaitForSingleObject(info.hProcess, 20) == WAIT_TIMEOUT && GetTickCount64() < giveUp) {
      if (const HWND w = ProgramWindow(info.dwProcessId)) PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      if (c.holds && !typed && Row(buffer, promptRow) == kPrompt) {
        typed = Queue(input_, {Focus(), Key(false), Key(true)});
      }
    }
    const bool ended = WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(info.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_TRUE(ended) << "still waiting after 30 s";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(typed, c.holds);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Row(buffer, static_cast<SHORT>(i)), c.rows[i]) << "row " << i;
    }
    // Waiting, it flushed the early key and read every event after the
    // prompt; otherwise it left the input alone.
    if (c.inFromNul) {
      CloseHandle(in);
    } else {
      EXPECT_EQ(PendingInput(input_), c.holds ? 0u : 1u);
    }
    if (c.outToFile) {
      CloseHandle(out);
      std::ifstream file(outPath, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), {});
      EXPECT_EQ(bytes, ProgramOutput(LoadFailureReport(kMsgCannotOpen) + kTextImportFailed));
    }
    CloseHandle(buffer);
  }

  SECURITY_ATTRIBUTES inherit_ = {sizeof inherit_, nullptr, TRUE};
  HANDLE input_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleHoldTest, AConsoleOfItsOwnWaitsForAKeyAfterAFailedLoad) {
  const std::string noFacets = BinaryStl({});
  const std::vector<std::wstring> failed = {
      L"讀檔失敗!", L"錯誤描述：檔名或路徑錯誤! 無法開啟檔案!", L"", L"匯入模型失敗!!"};
  const SHoldCase cases[] = {
      {"own console, no model", true, false, false, "", With(failed, kPrompt), true},
      {"own console, a model cut short in its header", true, false, false, noFacets.substr(0, 10),
       {L"讀檔失敗!", L"錯誤描述：格式不合(header錯誤)", L"", L"匯入模型失敗!!", kPrompt}, true},
      {"own console, a model of no facets", true, false, false, noFacets,
       {L"", L"匯入模型失敗!!", kPrompt}, true},
      {"own console, the window shown", true, false, false, Square(), With(kLoaded, L""), false},
      {"own console, standard input redirected", true, true, false, "", With(failed, L""),
       false},
      {"own console, standard output redirected", true, false, true, "", {L""}, false},
      {"a console shared with the test", false, false, false, "", With(failed, L""), false},
  };
  for (const SHoldCase& c : cases) Run(c);
}

// The viewer's one-line ending, where OpenGL has no buffer objects. Mesa reads
// its settings from the environment Wine was started in, not from a Windows
// one, so CTest runs this test on its own with them set (tests/CMakeLists.txt).
TEST_F(ConsoleHoldTest, AConsoleOfItsOwnWaitsForAKeyWhenTheViewerCannotShowTheModel) {
  const char* mesa = std::getenv("MESA_EXTENSION_OVERRIDE");
  if (!mesa || !std::strstr(mesa, "-GL_ARB_vertex_buffer_object")) {
    GTEST_SKIP() << "needs MESA_GL_VERSION_OVERRIDE=1.4 and "
                    "MESA_EXTENSION_OVERRIDE=-GL_ARB_vertex_buffer_object where Wine starts";
  }
  const std::wstring line = L"無法顯示模型：OpenGL不支援緩衝區物件(需1.5版以上)";
  const SHoldCase cases[] = {
      {"own console", true, false, false, Square(), With(With(kLoaded, line), kPrompt), true},
      {"a console shared with the test", false, false, false, Square(),
       With(With(kLoaded, line), L""), false},
  };
  for (const SHoldCase& c : cases) Run(c);
}

}  // namespace
