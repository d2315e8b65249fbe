// Floods of posted messages from another process (hypercube-flood): requests
// for information boxes while one is open, and scroll messages whose lParam
// names no window, each thousands of times. The viewer must live through them
// with one box at most and with its memory flat.
#include <windows.h>

// After <windows.h>, whose types it uses.
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "res/resource.h"
#include "tests/wine/viewer_process.h"

namespace driver {
namespace {

constexpr const char* kAboutCaption = "Acerca de orvix";
constexpr const char* kInstructionsCaption = "INSTRUCCIONES";

// hypercube-flood.exe, beside hypercube.exe.
std::string FloodProgram() {
  std::string path = Config().exe;
  path.resize(path.find_last_of("\\/") + 1);
  return path.append("hypercube-flood.exe");
}

// Runs hypercube-flood against the viewer's main dialog; its exit status.
DWORD Flood(const ViewerProcess& viewer, const std::string& arguments) {
  char handle[32];
  std::snprintf(handle, sizeof handle, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(viewer.window())));
  std::string command(1, '"');
  command.append(FloodProgram()).append("\" ").append(handle).append(" ").append(arguments);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start " << command;
    return 99;
  }
  DWORD status = 98;
  if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

struct Count {
  DWORD processId;
  const char* caption;
  int found;
};

BOOL CALLBACK CountWindow(HWND hwnd, LPARAM lParam) {
  auto* count = reinterpret_cast<Count*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  if (pid == count->processId && std::string(text) == count->caption) ++count->found;
  return TRUE;
}

// Top-level windows of the viewer with this caption.
int Windows(const ViewerProcess& viewer, const char* caption) {
  Count count{0, caption, 0};
  GetWindowThreadProcessId(viewer.window(), &count.processId);
  EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&count));
  return count.found;
}

struct BoxFlood {
  const char* name;
  const char* openWith;  // the request that opens the first box
  const char* openCaption;
  const char* flood;  // a thousand further requests while it is open
};

// clang-format off
const BoxFlood kBoxFloods[] = {
    {"InstructionsThenInstructions", "command 1012 1", kInstructionsCaption, "command 1012 1000"},
    {"InstructionsThenAbout", "command 1012 1", kInstructionsCaption, "command 1011 1000"},
    {"InstructionsThenAboutItem", "command 1012 1", kInstructionsCaption, "syscommand 16 1000"},
    {"AboutThenInstructions", "command 1011 1", kAboutCaption, "command 1012 1000"},
    {"AboutItemThenAboutItem", "syscommand 16 1", kAboutCaption, "syscommand 16 1000"},
};
// clang-format on

void PrintTo(const BoxFlood& f, std::ostream* os) { *os << f.name; }

class BoxRequestFlood : public testing::TestWithParam<BoxFlood> {};

TEST_P(BoxRequestFlood, OpensOneBoxAndLives) {
  const BoxFlood& f = GetParam();
  static_assert(IDC_INSTRUCCIONES == 1012 && IDC_ACERCA == 1011 && IDM_ABOUTBOX == 16);
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  ASSERT_EQ(Flood(viewer, f.openWith), 0u);
  HWND box = viewer.WaitForDialog(f.openCaption);
  ASSERT_NE(box, nullptr) << "no box captioned " << f.openCaption;
  // A viewer that took them would open one more box inside the last one's
  // modal loop for each, until the stack overflowed.
  EXPECT_EQ(Flood(viewer, f.flood), 0u) << "the viewer did not get through the flood";
  ASSERT_TRUE(viewer.Running()) << "the viewer died in the flood";
  EXPECT_EQ(Windows(viewer, kAboutCaption) + Windows(viewer, kInstructionsCaption), 1);
  EXPECT_TRUE(IsWindow(box));
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(viewer.WaitGone(box));
  Sleep(200);
  EXPECT_EQ(Windows(viewer, kAboutCaption) + Windows(viewer, kInstructionsCaption), 0)
      << "a request of the flood opened a box once the first had closed";
  // A request afterwards opens a box again.
  ASSERT_EQ(Flood(viewer, f.openWith), 0u);
  HWND again = viewer.WaitForDialog(f.openCaption);
  ASSERT_NE(again, nullptr);
  PostMessageA(again, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(viewer.WaitGone(again));
  DWORD exitCode = 1;
  EXPECT_TRUE(viewer.Close(&exitCode));
  EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(MessageFloods, BoxRequestFlood, testing::ValuesIn(kBoxFloods),
                         [](const testing::TestParamInfo<BoxFlood>& info) {
                           return info.param.name;
                         });

// The viewer's private memory, as Windows counts it for another process.
SIZE_T PrivateBytes(const ViewerProcess& viewer) {
  DWORD pid = 0;
  GetWindowThreadProcessId(viewer.window(), &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  const BOOL ok = process != nullptr && GetProcessMemoryInfo(process, &counters, sizeof counters);
  if (process != nullptr) CloseHandle(process);
  return ok ? counters.PagefileUsage : 0;
}

// Every message renders a frame (about a millisecond under Wine), so the
// flood is 20,000 messages; one kept object per handle grew the viewer by
// about 52 bytes a message, 1 MiB here.
constexpr int kStrangerScrolls = 20000;

TEST(MessageFloods, ScrollsFromHandlesOfNoWindowKeepMemoryFlat) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  ASSERT_EQ(Flood(viewer, "scrolls 2000"), 0u);  // the heap settles
  const SIZE_T before = PrivateBytes(viewer);
  ASSERT_GT(before, 0u) << "no memory counters for the viewer";
  ASSERT_EQ(Flood(viewer, "scrolls " + std::to_string(kStrangerScrolls)), 0u);
  const SIZE_T after = PrivateBytes(viewer);
  std::printf("viewer private bytes: %zu before %d scroll messages of distinct lParam, %zu after\n",
              static_cast<size_t>(before), kStrangerScrolls, static_cast<size_t>(after));
  EXPECT_LT(after, before + 256 * 1024) << "memory grew by " << (after - before) << " bytes";
  EXPECT_TRUE(viewer.Running());
  // The bars still work.
  const int trs = viewer.ScrollPos(IDC_TRS);
  ASSERT_TRUE(viewer.Scroll(IDC_TRS, SB_LINEDOWN, 0));
  EXPECT_NE(viewer.ScrollPos(IDC_TRS), trs);
}

}  // namespace
}  // namespace driver
