// The running hypercube.exe as the driver sees it: started as a process of its
// own, found by its caption, worked through window messages and read back
// through its window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/replay/events.h"

namespace driver {

inline constexpr const char* kMainCaption = "Talvendo: Orvix - Hipercubo tetradimensional";

// Paths and settings from the command line.
struct Settings {
  std::string exe;           // hypercube.exe
  std::string probeDll;      // menu_probe.dll
  std::string scenarios;     // folder of *.events files
  std::string refs;          // folder of the renderer's <name>.ppm for each scenario
  std::string scratch;       // a folder the driver may write to
  std::string xdotool;       // the Unix xdotool, as a Windows path (Z:\...)
  std::string instructions;  // the help-text fixture, tests/fixtures/instructions.txt
};
Settings& Config();

// One frame square, 0x00RRGGBB, row by row from the top.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Reads a binary PPM (P6, maxval 255); empty frame and `error` set on failure.
Frame ReadPpm(const std::string& path, std::string& error);
void WritePpm(const std::string& path, const Frame& frame);
// Pixels that differ; both frames must have the same size (else -1).
int CountDifferences(const Frame& a, const Frame& b, std::string* firstFew = nullptr);

class ViewerProcess {
 public:
  // Starts hypercube.exe and waits for its main window and first frame.
  ViewerProcess();
  ~ViewerProcess();
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;

  bool ok() const { return window_ != nullptr; }
  const std::string& error() const { return error_; }
  HWND window() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  DWORD threadId() const { return thread_; }
  bool Running() const;

  // A message as the dialog manager or a control would send it; false when
  // the program did not answer in time.
  bool Send(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr) const;
  bool Post(UINT message, WPARAM wParam, LPARAM lParam) const;
  bool Scroll(int barId, uint32_t code, int32_t position) const;  // barId -1: no control
  bool Click(int buttonId) const;
  bool Repaint() const;
  // An event of the events format, sent as the message it stands for.
  bool Apply(const replay::Event& event) const;

  // The 400 x 400 square at client (150, 70) as the window shows it.
  Frame ReadFrame() const;
  // Reads the frame until it equals `expected` (the window's surface reaches
  // the screen shortly after the drawing); the last count of differing pixels.
  int WaitForFrame(const Frame& expected, Frame* last = nullptr) const;

  int ScrollPos(int barId) const { return GetScrollPos(Control(barId), SB_CTL); }

  // The system menu's items, read inside the process: "<id> <sep> <text>".
  // `header` gets "count N icons BIG SMALL": the item count and the window's
  // icons as WM_GETICON answers inside the process (Wine answers it with 0
  // to other processes).
  std::vector<std::string> SystemMenu(std::string& error, std::string* header = nullptr) const;

  // A top-level window of this process with this caption, waited for.
  HWND WaitForDialog(const char* caption) const;
  // Waits until `dialog` is gone.
  bool WaitGone(HWND dialog) const;
  // Ends the program through "Cerrar" and waits for the process to end;
  // false if it had to be killed. Its exit code, when it ended.
  bool Close(DWORD* exitCode = nullptr);
  bool WaitForExit(DWORD* exitCode);

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  DWORD thread_ = 0;
  std::string error_;
};

// A Unix program run through Wine's support for starting native binaries.
bool RunUnix(const std::string& commandLine);

}  // namespace driver
