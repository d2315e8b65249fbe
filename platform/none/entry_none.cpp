// The program's entry point with no toolkit: the application's start-up, with
// nobody to give input, so each dialog paints and is then closed as a user
// would close it. Kept alone in its file so that a test with its own main does
// not pull it in.
#include "platform/framework.h"
#include "platform/none/none_backend.h"

int main() {
  // Once per dialog: one that stays open after its close command ends with -1.
  HWND closed = nullptr;
  nonefw::SetIdleHandler([&closed](nonefw::DialogRecord& active) {
    if (active.handle() == closed) return false;
    closed = active.handle();
    return nonefw::ChooseSystemCommand(active, SC_CLOSE);
  });
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  return 0;
}
