// The program's entry point in the browser: the page's address keeps the
// pose, the application object starts up, then the page is told that the
// program has ended. The page may start it again in place ("Volver a abrir"),
// from its opening state.
#include <emscripten.h>

#include "platform/framework.h"
#include "platform/web/pose_page.h"
#include "platform/web/web_backend.h"

extern "C" void hc_program_ended();

namespace {

void RunProgram() {
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  hc_program_ended();
}

}  // namespace

int main() {
  webfw::KeepPoseInTheAddress();
  RunProgram();
  return 0;
}

// The program once more, as at its first start: what the page posted to the
// ended program is dropped, and the dialog opens with its opening state (the
// dialog object and the view state are made afresh by its start-up), not in
// the pose the address kept.
extern "C" EMSCRIPTEN_KEEPALIVE void hc_restart() {
  webfw::DropQueuedEvents();
  webfw::StartNextFromOpeningState();
  RunProgram();
}
