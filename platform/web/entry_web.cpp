// The program's entry point in the browser: the application object's
// start-up, then the page is told that the program has ended.
#include "platform/framework.h"

extern "C" void hc_program_ended();

int main() {
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  hc_program_ended();
  return 0;
}
