// The program's entry on Windows: double precision for the x87 unit (the
// arithmetic itself is SSE2), then the application's InitInstance, exit code 0.
#include "platform/win32/windows_api.h"

#include <float.h>

#include "platform/framework.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  _controlfp(_PC_53, _MCW_PC);
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  return 0;
}
