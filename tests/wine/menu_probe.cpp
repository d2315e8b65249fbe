// A DLL the driver loads into the running hypercube.exe: menus are objects of
// their owner process, so the system menu is read from inside it. The driver
// starts ReadSystemMenu on a thread of that process; it writes one line per
// item to the file the request names.
#include <windows.h>

#include <cstdio>

extern "C" {

struct MenuProbeRequest {
  HWND window;
  char path[MAX_PATH];
};

// Line format: "<position> <id> <separator 0|1> <text>".
__declspec(dllexport) DWORD WINAPI ReadSystemMenu(void* argument) {
  const auto* request = static_cast<const MenuProbeRequest*>(argument);
  FILE* out = std::fopen(request->path, "wb");
  if (out == nullptr) return 1;
  HMENU menu = GetSystemMenu(request->window, FALSE);
  const int count = menu != nullptr ? GetMenuItemCount(menu) : -1;
  std::fprintf(out, "count %d icons %p %p\n", count,
               reinterpret_cast<void*>(SendMessageA(request->window, WM_GETICON, ICON_BIG, 0)),
               reinterpret_cast<void*>(SendMessageA(request->window, WM_GETICON, ICON_SMALL, 0)));
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text - 1;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    std::fprintf(out, "%d %u %d %s\n", i, info.wID, (info.fType & MFT_SEPARATOR) != 0 ? 1 : 0,
                 text);
  }
  std::fclose(out);
  return 0;
}

}  // extern "C"
