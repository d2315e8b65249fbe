// The keyboard-only user under Wine: the steps of tests/fixtures/key_steps.txt
// pressed through the X server, the control with the focus after each step
// read from the program's GUI thread, and the frame against hypercube-render's
// for the events of every step so far (scripts/test-windows.sh renders them
// as keys-N.ppm, N counting the steps from 1).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wine/viewer_process.h"

namespace driver {
namespace {

struct KeyStep {
  int line = 0;
  std::string keys;  // xdotool names, space-separated
  int focus = -1;    // template index of the control with the focus after the keys
};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The steps file lies beside the scenarios' folder: tests/fixtures/.
std::vector<KeyStep> ReadKeySteps(std::string& error) {
  const std::string path = Config().scenarios + "\\..\\..\\fixtures\\key_steps.txt";
  std::ifstream file(path);
  std::vector<KeyStep> steps;
  if (!file) {
    error = "cannot read " + path;
    return steps;
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    std::istringstream fields(trimmed);
    std::string keys, focus;
    if (!std::getline(fields, keys, '|') || !std::getline(fields, focus, '|')) {
      error = path + ":" + std::to_string(number) + ": not KEYS | FOCUS | EVENTS";
      return steps;
    }
    steps.push_back({number, Trimmed(keys), std::atoi(Trimmed(focus).c_str())});
  }
  return steps;
}

// Where the focus is in the program's thread: the template index of the
// control (its place among the dialog's children), or -1.
int FocusIndex(const ViewerProcess& viewer) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(viewer.threadId(), &info) || info.hwndFocus == nullptr) return -1;
  int index = 0;
  for (HWND c = GetWindow(viewer.window(), GW_CHILD); c != nullptr;
       c = GetWindow(c, GW_HWNDNEXT), ++index) {
    if (c == info.hwndFocus) return index;
  }
  return -1;
}

TEST(KeySteps, FocusAndFramesAsOnLinux) {
  if (Config().xdotool.empty()) GTEST_SKIP() << "no --xdotool given";
  std::string error;
  const std::vector<KeyStep> steps = ReadKeySteps(error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GT(steps.size(), 20u);
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  ASSERT_EQ(FocusIndex(viewer), 0);
  std::string xdotool = Config().xdotool.substr(2);  // Z:\usr\bin\xdotool -> /usr/bin/xdotool
  std::replace(xdotool.begin(), xdotool.end(), '\\', '/');
  // No window manager runs on this display: the keyboard focus is given to
  // the window once, as a window manager would on a click.
  ASSERT_TRUE(RunUnix("Z:\\bin\\sh -c \"" + xdotool +
                      " search --sync --name ^Talvendo: windowfocus --sync\""));
  Sleep(300);
  for (size_t n = 0; n < steps.size(); ++n) {
    const KeyStep& step = steps[n];
    const std::string where = "key_steps.txt:" + std::to_string(step.line) + " (" + step.keys + ")";
    ASSERT_TRUE(RunUnix(Config().xdotool + " key --delay 30 " + step.keys)) << where;
    // The keys reach the program a moment later; a step that changes nothing
    // visible is given that moment.
    const DWORD start = GetTickCount();
    while (FocusIndex(viewer) != step.focus && GetTickCount() - start < 5000) Sleep(20);
    Sleep(300);
    EXPECT_EQ(FocusIndex(viewer), step.focus) << where;
    const std::string name = "keys-" + std::to_string(n + 1);
    Frame expected = ReadPpm(Config().refs + "\\" + name + ".ppm", error);
    ASSERT_TRUE(error.empty()) << error;
    Frame got;
    const int differing = viewer.WaitForFrame(expected, &got);
    if (differing != 0) WritePpm(Config().scratch + "\\" + name + ".out.ppm", got);
    EXPECT_EQ(differing, 0) << where << ": frame vs hypercube-render's " << name;
  }
  std::printf("%zu key steps: focus and frames as on Linux\n", steps.size());
}

}  // namespace
}  // namespace driver
