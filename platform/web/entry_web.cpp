// The program's entry point in the browser: the page's address keeps the
// pose, the application object starts up, then the page is told that the
// program has ended.
#include "platform/framework.h"
#include "platform/web/pose_page.h"

extern "C" void hc_program_ended();

int main() {
  webfw::KeepPoseInTheAddress();
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  hc_program_ended();
  return 0;
}
