// hypercube-flood: a hostile local process. Posts a flood of one kind of
// message to the viewer's main dialog, then a marker that moves the TRS bar,
// and waits until the viewer has handled the marker (so every message of the
// flood before it has been handled too).
//
// Usage: hypercube-flood HWND command ID COUNT      WM_COMMAND(ID, BN_CLICKED)
//        hypercube-flood HWND syscommand ID COUNT   WM_SYSCOMMAND(ID)
//        hypercube-flood HWND scrolls COUNT         WM_VSCROLL(SB_ENDSCROLL), each with
//                                                   another lParam that names no window
// HWND is the main dialog's handle in hexadecimal. Exit status 0 when every
// message was posted and the marker handled, 1 otherwise, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "res/resource.h"

namespace {

constexpr DWORD kWaitMs = 120000;
// Posted between two markers, so that the viewer's queue never holds more
// than this many of the flood at once.
constexpr long kChunk = 5000;
// lParam values of the scroll flood: above every handle Wine hands out, and
// all different.
constexpr LPARAM kFirstStranger = 0x40000000;

// Posts one TRS arrow step (down on even markers, up on odd ones, so that the
// bar never reaches an end) and waits until the bar shows it.
bool Marker(HWND window, long index) {
  HWND trs = GetDlgItem(window, IDC_TRS);
  const int before = GetScrollPos(trs, SB_CTL);
  const WORD code = index % 2 == 0 ? SB_LINEDOWN : SB_LINEUP;
  if (!PostMessageA(window, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(trs)))
    return false;
  const DWORD start = GetTickCount();
  while (GetScrollPos(trs, SB_CTL) == before) {
    if (!IsWindow(window) || GetTickCount() - start > kWaitMs) return false;
    Sleep(5);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: hypercube-flood HWND command|syscommand ID COUNT | HWND scrolls COUNT\n");
    return 2;
  }
  HWND window = reinterpret_cast<HWND>(std::strtoull(argv[1], nullptr, 16));
  const std::string kind = argv[2];
  const bool scrolls = kind == "scrolls";
  if (!scrolls && argc < 5) return 2;
  const long id = scrolls ? 0 : std::strtol(argv[3], nullptr, 10);
  const long count = std::strtol(argv[scrolls ? 3 : 4], nullptr, 10);
  if (!IsWindow(window) || count <= 0) {
    std::fprintf(stderr, "hypercube-flood: no window %s, or no count\n", argv[1]);
    return 2;
  }
  long posted = 0;
  long markers = 0;
  for (long i = 0; i < count; ++i) {
    BOOL ok = FALSE;
    if (scrolls) {
      ok = PostMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), kFirstStranger + i);
    } else if (kind == "command") {
      ok = PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(window, static_cast<int>(id))));
    } else if (kind == "syscommand") {
      ok = PostMessageA(window, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
    } else {
      return 2;
    }
    if (!ok) break;
    ++posted;
    // The scroll flood waits for its chunks; the others are posted at once,
    // as a flood of clicks that a modal loop takes one by one.
    if (scrolls && posted % kChunk == 0 && !Marker(window, markers++)) break;
  }
  const bool handled = posted == count && Marker(window, markers++);
  std::printf("hypercube-flood: %ld of %ld posted, %s\n", posted, count,
              handled ? "all handled" : "the viewer did not handle them all");
  return handled ? 0 : 1;
}
