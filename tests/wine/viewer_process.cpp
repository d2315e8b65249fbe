// Starting, driving and reading back the real hypercube.exe.
#include "tests/wine/viewer_process.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "tests/wine/window_pixels.h"

namespace driver {

namespace {

// How long the program may take to answer anything; a hung program fails the
// test instead of hanging the run.
constexpr DWORD kAnswerMs = 15000;
// Pause between two looks in the waiting loops below, so that they do not keep a processor busy.
constexpr DWORD kPollMs = 20;
constexpr int kFrameLeft = 150;
constexpr int kFrameTop = 70;
constexpr int kFrameSize = 400;

// RunRemote copies this byte for byte into the other process, so the fields, their order and their
// sizes must match the struct of the same name in menu_probe.cpp.
struct MenuProbeRequest {
  HWND window;
  char path[MAX_PATH];
};

// Carries the search through the single LPARAM of EnumWindows: processId and caption go in, found
// comes back and stays null when no window matches.
struct FindData {
  DWORD processId;
  const char* caption;
  HWND found;
};

// EnumWindows goes on while this returns TRUE and stops at FALSE, so the first match wins.
BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM lParam) {
  auto* data = reinterpret_cast<FindData*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // A window of another process with the same caption is passed over, and a hidden one too, so a
  // dialog counts as found only once it is shown.
  if (pid != data->processId || !IsWindowVisible(hwnd)) return TRUE;
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  if (std::strcmp(text, data->caption) != 0) return TRUE;
  data->found = hwnd;
  return FALSE;
}

// Runs `function(argument)` on a new thread of `process` and waits for it.
bool RunRemote(HANDLE process, const void* function, const void* argument, size_t size,
               DWORD* exitCode) {
  // A pointer into the driver's own memory means nothing in the other process, so the argument is
  // copied there and the thread gets the address of the copy.
  void* remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return false;
  bool done = false;
  if (WriteProcessMemory(process, remote, argument, size, nullptr)) {
    HANDLE thread = CreateRemoteThread(
        process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(const_cast<void*>(function)),
        remote, 0, nullptr);
    if (thread != nullptr) {
      // exitCode is written only when the thread ended in time. On the other paths the caller's
      // value stands, which is why callers start from a failing one.
      done = WaitForSingleObject(thread, kAnswerMs) == WAIT_OBJECT_0 &&
             GetExitCodeThread(thread, exitCode);
      CloseHandle(thread);
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return done;
}

}  // namespace

// One instance, made on the first call and shared by all callers. exe must be set before a
// ViewerProcess is constructed, probeDll and scratch before SystemMenu.
Settings& Config() {
  static Settings settings;
  return settings;
}

Frame ReadPpm(const std::string& path, std::string& error) {
  Frame frame;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return frame;
  }
  std::string magic;
  int width = 0;
  int height = 0;
  int maxval = 0;
  in >> magic >> width >> height >> maxval;
  // Exactly one whitespace byte separates maxval from the pixels. Left unread, it would shift
  // every colour by one byte.
  in.get();
  if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255) {
    error = path + ": not a binary 8-bit PPM";
    return frame;
  }
  // The cast widens the product before it is computed; a product of ints could overflow for a
  // large picture.
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (in.gcount() != static_cast<std::streamsize>(rgb.size())) {
    error = path + ": truncated pixel data";
    return frame;
  }
  // The frame is filled only after all checks, so each failing return above hands back an empty 0
  // x 0 frame.
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    // Bytes 12 34 56 (hex) become 0x123456, the layout that ReadWindowPixels also returns, so the
    // two can be compared directly.
    frame.pixels[i] =
        (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  return frame;
}

void WritePpm(const std::string& path, const Frame& frame) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << frame.width << " " << frame.height << "\n255\n";
  for (uint32_t p : frame.pixels) {
    // Each cast keeps the low 8 bits: 0x123456 is written as 12 34 56, and the unused top byte is
    // dropped.
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                         static_cast<char>(p)};
    out.write(rgb, 3);
  }
}

int CountDifferences(const Frame& a, const Frame& b, std::string* firstFew) {
  if (a.width != b.width || a.height != b.height) return -1;
  int count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] == b.pixels[i]) continue;
    // With firstFew the increment in this condition runs for each differing pixel, though only the
    // first six add text; without it the else branch counts. Either way a pixel is counted once.
    if (firstFew != nullptr && ++count <= 6) {
      char text[80];
      // The index is turned back into x and y: in a frame 400 wide, pixel 1205 is (5,3).
      std::snprintf(text, sizeof text, " (%d,%d) %06x/%06x", static_cast<int>(i % a.width),
                    static_cast<int>(i / a.width), static_cast<unsigned>(a.pixels[i]),
                    static_cast<unsigned>(b.pixels[i]));
      *firstFew += text;
    } else if (firstFew == nullptr) {
      ++count;
    }
  }
  return count;
}

// Failure shows as a null window_, which makes ok() false, with the reason in error_.
ViewerProcess::ViewerProcess() {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // The quotes keep a path with spaces together as one program name.
  std::string command = "\"" + Config().exe + "\"";
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    error_ = "cannot start " + Config().exe + " (error " + std::to_string(GetLastError()) + ")";
    return;
  }
  WaitForInputIdle(process_.hProcess, kAnswerMs);
  window_ = WaitForDialog(kMainCaption);
  if (window_ == nullptr) {
    error_ = "no window \"" + std::string(kMainCaption) + "\" appeared";
    return;
  }
  thread_ = GetWindowThreadProcessId(window_, nullptr);
  // The first paint has been handled once the program answers a message
  // again with nothing left to do.
  WaitForInputIdle(process_.hProcess, kAnswerMs);
  Send(WM_NULL, 0, 0);
}

ViewerProcess::~ViewerProcess() {
  // The handle is null when CreateProcessA failed; then there is nothing to end or close.
  if (process_.hProcess == nullptr) return;
  if (Running()) Close();
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool ViewerProcess::Running() const {
  // A wait of 0 ms only asks: WAIT_TIMEOUT means the process has not ended.
  return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

bool ViewerProcess::Send(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) const {
  DWORD_PTR answer = 0;
  const bool answered = SendMessageTimeoutA(window_, message, wParam, lParam,
                                            SMTO_BLOCK | SMTO_ABORTIFHUNG, kAnswerMs, &answer) != 0;
  // Written even without an answer, and is then 0, so only the return value tells a real 0 from a
  // timeout.
  if (result != nullptr) *result = static_cast<LRESULT>(answer);
  return answered;
}

bool ViewerProcess::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  return PostMessageA(window_, message, wParam, lParam) != 0;
}

// Positions outside 16 bits wrap: 70000 is sent as 4464, and -1 as 0xFFFF.
bool ViewerProcess::Scroll(int barId, uint32_t code, int32_t position) const {
  // The message carries the position's low 16 bits, as a scroll bar sends it.
  const WPARAM w = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position));
  const LPARAM bar = barId < 0 ? 0 : reinterpret_cast<LPARAM>(Control(barId));
  return Send(WM_VSCROLL, w, bar);
}

bool ViewerProcess::Click(int buttonId) const {
  return Send(WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
              reinterpret_cast<LPARAM>(Control(buttonId)));
}

bool ViewerProcess::Repaint() const {
  RedrawWindow(window_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return Send(WM_NULL, 0, 0);
}

bool ViewerProcess::Apply(const replay::Event& event) const {
  if (const auto* scroll = std::get_if<replay::ScrollEvent>(&event)) {
    return Scroll(scroll->bar.value_or(-1), scroll->code, scroll->pos);
  }
  if (const auto* click = std::get_if<replay::ClickEvent>(&event)) return Click(click->id);
  // Anything that is neither a scroll nor a click ends up here, so a new kind of event needs its
  // own branch above.
  return Repaint();
}

Frame ViewerProcess::ReadFrame() const {
  Frame frame;
  frame.width = kFrameSize;
  frame.height = kFrameSize;
  frame.pixels = ReadWindowPixels(window_, kFrameLeft, kFrameTop, kFrameSize, kFrameSize);
  return frame;
}

int ViewerProcess::WaitForFrame(const Frame& expected, Frame* last) const {
  const DWORD start = GetTickCount();
  for (;;) {
    Frame now = ReadFrame();
    const int differing = CountDifferences(now, expected);
    // The unsigned difference stays right when the tick counter wraps. Frames of different sizes
    // give -1, never 0, so they use up the whole 8 seconds.
    if (differing == 0 || GetTickCount() - start > 8000) {
      if (last != nullptr) *last = std::move(now);
      return differing;
    }
    Sleep(kPollMs);
  }
}

std::vector<std::string> ViewerProcess::SystemMenu(std::string& error, std::string* header) const {
  std::vector<std::string> items;
  HMODULE local = LoadLibraryA(Config().probeDll.c_str());
  if (local == nullptr) {
    error = "cannot load " + Config().probeDll;
    return items;
  }
  // The DLL is loaded here as well to learn how far ReadSystemMenu lies from the module's base,
  // since that distance is the same in the other process.
  const auto* localFunction =
      reinterpret_cast<const char*>(GetProcAddress(local, "ReadSystemMenu"));
  // Kernel32 lies at the same address in every process, so LoadLibraryA's
  // address serves for the remote call too.
  const void* loadLibrary = reinterpret_cast<const void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"));
  DWORD remoteBase = 0;
  const std::string& dll = Config().probeDll;
  // The size includes the terminating null. The thread's exit code is what LoadLibraryA returned,
  // so 0 means the DLL was not loaded.
  if (localFunction == nullptr ||
      !RunRemote(process_.hProcess, loadLibrary, dll.c_str(), dll.size() + 1, &remoteBase) ||
      remoteBase == 0) {
    error = "cannot load the menu probe into the program";
    return items;
  }
  // With the local base at 0x10000000, the function at 0x10001500 and the remote base at
  // 0x20000000, the call goes to 0x20001500.
  const void* remoteFunction = reinterpret_cast<const char*>(static_cast<uintptr_t>(remoteBase)) +
                               (localFunction - reinterpret_cast<const char*>(local));
  MenuProbeRequest request{};
  request.window = window_;
  const std::string out = Config().scratch + "\\system-menu.txt";
  std::snprintf(request.path, sizeof request.path, "%s", out.c_str());
  // Removes the result of an earlier run, so that it cannot be taken for this one's.
  DeleteFileA(out.c_str());
  DWORD status = 1;
  if (!RunRemote(process_.hProcess, remoteFunction, &request, sizeof request, &status) ||
      status != 0) {
    error = "the menu probe did not run";
    return items;
  }
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);  // "count N icons BIG SMALL"
  if (header != nullptr) *header = line;
  while (std::getline(in, line)) {
    // Drops the position, which the list's order already gives: "3 61536 0 Close" becomes "61536 0
    // Close".
    const size_t space = line.find(' ');
    items.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return items;
}

HWND ViewerProcess::WaitForDialog(const char* caption) const {
  const DWORD start = GetTickCount();
  for (;;) {
    FindData data{process_.dwProcessId, caption, nullptr};
    EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&data));
    if (data.found != nullptr) return data.found;
    // A program that has ended can show no window, so the wait stops early.
    if (GetTickCount() - start > kAnswerMs || !Running()) return nullptr;
    Sleep(kPollMs);
  }
}

bool ViewerProcess::WaitGone(HWND dialog) const {
  const DWORD start = GetTickCount();
  while (IsWindow(dialog)) {
    if (GetTickCount() - start > kAnswerMs) return false;
    Sleep(kPollMs);
  }
  return true;
}

bool ViewerProcess::WaitForExit(DWORD* exitCode) {
  if (WaitForSingleObject(process_.hProcess, kAnswerMs) != WAIT_OBJECT_0) return false;
  if (exitCode != nullptr) GetExitCodeProcess(process_.hProcess, exitCode);
  return true;
}

bool ViewerProcess::Close(DWORD* exitCode) {
  // Posted, not sent, so the wait below also covers the time the program takes to handle it.
  if (window_ != nullptr)
    Post(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(Control(IDOK)));
  if (WaitForExit(exitCode)) return true;
  // The exit code is not passed on here; the caller's variable keeps its value.
  TerminateProcess(process_.hProcess, 99);
  WaitForSingleObject(process_.hProcess, kAnswerMs);
  return false;
}

bool RunUnix(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessA takes a writable buffer, hence the copy.
  std::string command = commandLine;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    std::fprintf(stderr, "cannot run %s (error %lu)\n", commandLine.c_str(), GetLastError());
    return false;
  }
  // Wine hands a native program to the host and returns no process handle to
  // wait on; the caller waits for the program's effect instead.
  if (info.hProcess != nullptr) {
    WaitForSingleObject(info.hProcess, kAnswerMs);
    CloseHandle(info.hProcess);
  }
  if (info.hThread != nullptr) CloseHandle(info.hThread);
  // True means that the program was started; its exit status is not looked at.
  return true;
}

}  // namespace driver
