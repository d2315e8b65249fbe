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

#include "tests/fixtures/input_steps.h"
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

// The steps of tests/fixtures/input_steps.txt that Win32 plays, as real X
// input through xdotool: the focus and the frame after each (the script
// renders input-LINE.ppm for the events of every step played so far).
TEST(InputSteps, FocusAndFramesAsOnLinux) {
  if (Config().xdotool.empty()) GTEST_SKIP() << "no --xdotool given";
  std::string error;
  const std::vector<fixtures::InputStep> steps = fixtures::ReadInputSteps(
      Config().scenarios + "\\..\\..\\fixtures\\input_steps.txt", &error);
  ASSERT_TRUE(error.empty()) << error;
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  ASSERT_EQ(FocusIndex(viewer), 0);
  std::string xdotool = Config().xdotool.substr(2);  // Z:\usr\bin\xdotool -> /usr/bin/xdotool
  std::replace(xdotool.begin(), xdotool.end(), '\\', '/');
  ASSERT_TRUE(RunUnix("Z:\\bin\\sh -c \"" + xdotool +
                      " search --sync --name ^Talvendo: windowfocus --sync\""));
  Sleep(300);
  int played = 0;
  for (const fixtures::InputStep& step : steps) {
    const std::string where =
        "input_steps.txt:" + std::to_string(step.line) + " (" + step.actionsText + ")";
    if (!step.onWin32) continue;
    std::string command;
    for (const fixtures::InputAction& action : step.actions) {
      POINT at{action.x, action.y};
      ClientToScreen(viewer.window(), &at);
      const std::string point = std::to_string(at.x) + " " + std::to_string(at.y);
      switch (action.kind) {
        // Wine takes a button as pressed once the pointer has come to rest
        // over the window, and released after a moment, as a hand gives it.
        case fixtures::InputAction::kPress:
          command += " mousemove --sync " + point + " sleep 0.1 mousedown 1 sleep 0.05";
          break;
        case fixtures::InputAction::kRelease:
          command += " mouseup 1 sleep 0.05";
          break;
        case fixtures::InputAction::kWheel:
          command += " mousemove --sync " + point + " click --repeat " +
                     std::to_string(std::abs(action.notches)) + " --delay 20 " +
                     (action.notches > 0 ? "4" : "5");
          break;
        case fixtures::InputAction::kKeyDown:
          command += " keydown " + std::string(action.shift ? "shift+" : "") + action.key;
          break;
        case fixtures::InputAction::kKeyUp:
          command += " keyup " + std::string(action.shift ? "shift+" : "") + action.key;
          break;
        case fixtures::InputAction::kStroke:
          command += " key " + action.text + " sleep 0.3";
          break;
      }
    }
    // Each point of the pointer's lies over the control the step means.
    for (const fixtures::InputAction& action : step.actions) {
      if (action.kind != fixtures::InputAction::kPress) continue;
      const HWND under = ChildWindowFromPoint(viewer.window(), POINT{action.x, action.y});
      char name[32] = "";
      GetClassNameA(under, name, sizeof name);
      RECT r{};
      if (HWND bar = GetDlgItem(viewer.window(), 1000)) {
        GetWindowRect(bar, &r);
        MapWindowPoints(nullptr, viewer.window(), reinterpret_cast<POINT*>(&r), 2);
      }
      EXPECT_STREQ(name, "ScrollBar") << where << ": " << action.text << " YZ at " << r.left << ","
                                      << r.top << "-" << r.right << "," << r.bottom;
    }
    ASSERT_TRUE(RunUnix(Config().xdotool + command)) << where;
    const DWORD start = GetTickCount();
    while (FocusIndex(viewer) != step.focus && GetTickCount() - start < 5000) Sleep(20);
    Sleep(300);
    EXPECT_EQ(FocusIndex(viewer), step.focus) << where;
    const std::string name = "input-" + std::to_string(step.line);
    Frame expected = ReadPpm(Config().refs + "\\" + name + ".ppm", error);
    ASSERT_TRUE(error.empty()) << error;
    Frame got;
    const int differing = viewer.WaitForFrame(expected, &got);
    if (differing != 0) WritePpm(Config().scratch + "\\" + name + ".out.ppm", got);
    EXPECT_EQ(differing, 0) << where << ": frame vs hypercube-render's " << name;
    ++played;
  }
  EXPECT_GT(played, 5);
  std::printf("%d input steps: focus and frames as on Linux\n", played);
}

}  // namespace
}  // namespace driver
