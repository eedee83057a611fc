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
#include "console_windows_support.h"
#include "test_support.h"

namespace {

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

// Closes the program's window, when it has one, as its close box does.
void CloseProgramWindow(DWORD pid) {
  if (const HWND w = ProgramWindow(pid)) PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Runs the program in dir with buffer as its standard output, in this
// process's console, with the environment's locale variables replaced by
// locale; closes its window, when it makes one, as its close box does. Its
// exit status, or -1 when it did not end in time.
long RunWithLocale(HANDLE buffer, const std::string& dir, const std::string& locale) {
  SConsoleStart start;
  start.commandLine = L"\"" + Wide(STLVIEW_PATH) + L"\"";
  start.dir = Wide(dir);
  start.env = {locale};
  start.unset = {"LC_ALL", "LC_CTYPE", "LANG"};
  start.out = buffer;  // standard error stays apart: freeglut's notes go there
  const SConsoleRun run = RunInConsole(start, CloseProgramWindow);
  return run.started && run.ended ? static_cast<long>(run.code) : -1;
}

struct SConsoleCase {
  UINT codePage;
  std::string locale;  // "NAME=value"
  bool model;          // a model file to load, or none
};

TEST(ConsoleWindowsTest, TextsReadRightWhateverTheConsolesCodePage) {
  // A console of the test's own, whatever the test was started with.
  const HANDLE input = OwnConsole();
  ASSERT_NE(input, INVALID_HANDLE_VALUE) << "no console could be made: " << GetLastError();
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
    const HANDLE buffer = NewScreenBuffer();
    ASSERT_NE(buffer, INVALID_HANDLE_VALUE);
    TempDir dir;
    if (c.model) dir.Write("key_binary.stl", model);
    EXPECT_EQ(RunWithLocale(buffer, dir.path(), c.locale), 0);
    const std::vector<std::wstring>& expected = c.model ? loaded : failed;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(Row(buffer, static_cast<SHORT>(i)), expected[i]) << "row " << i;
    }
    EXPECT_EQ(GetConsoleOutputCP(), c.codePage);
    CloseHandle(buffer);
  }
  LeaveConsole(input);
}

INPUT_RECORD Focus() {
  INPUT_RECORD r = {};
  r.EventType = FOCUS_EVENT;
  r.Event.FocusEvent.bSetFocus = TRUE;
  return r;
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
    input_ = OwnConsole();
    ASSERT_NE(input_, INVALID_HANDLE_VALUE) << "no console could be made: " << GetLastError();
  }

  void TearDown() override { LeaveConsole(input_); }

  void Run(const SHoldCase& c) {
    SCOPED_TRACE(c.name);
    const HANDLE buffer = NewScreenBuffer();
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

    SConsoleStart start;
    start.commandLine = L"\"" + Wide(STLVIEW_PATH) + L"\"";
    start.dir = Wide(dir.path());
    start.env = {"LC_ALL=C"};
    start.unset = {"LANG", "LC_CTYPE"};
    start.in = in;
    start.out = out;
    start.ownConsole = c.ownConsole;
    // The prompt is typed at once it shows: a focus change and a key's release
    // first, which must not end the wait, then a key pressed.
    const SHORT promptRow = static_cast<SHORT>(c.rows.size() - 1);
    bool typed = false;
    const SConsoleRun run = RunInConsole(start, [&](DWORD pid) {
      CloseProgramWindow(pid);
      if (c.holds && !typed && Row(buffer, promptRow) == kPrompt) {
        typed = Queue(input_, {Focus(), Key(false), Key(true)});
      }
    });
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.ended) << "still waiting after 30 s";
    EXPECT_EQ(run.code, 0u);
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
