// The program's entry on Windows: double precision for the x87 unit (the
// arithmetic itself is SSE2), then the application's InitInstance, exit code 0.
#include <windows.h>

#include <float.h>

#undef SendMessage
#undef LoadIcon
#undef LoadString
#undef AppendMenu
#undef SetWindowText
#undef GetWindowText
#undef DefWindowProc

#include "platform/framework.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  _controlfp(_PC_53, _MCW_PC);
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  return 0;
}
