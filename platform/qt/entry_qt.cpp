// The program's entry point on Linux: the toolkit first, then the
// application object's start-up. Kept alone in its file so that a test
// program with its own main does not pull it in.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/framework.h"
#include "platform/qt/qt_backend.h"

namespace {

bool Empty(const char* value) { return value == nullptr || *value == '\0'; }

}  // namespace

int main(int argc, char** argv) {
  // Without a display the X11 platform would abort with a core dump; say so
  // plainly instead.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool needsDisplay = Empty(platform) || std::strncmp(platform, "xcb", 3) == 0;
  if (needsDisplay && Empty(std::getenv("DISPLAY")) && Empty(std::getenv("WAYLAND_DISPLAY"))) {
    std::fprintf(stderr,
                 "hypercube: no display to open the window on (DISPLAY is not set).\n"
                 "Run it in a desktop session, or under a virtual X server such as xvfb-run.\n");
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(qtfw::DialogFont());
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  return 0;
}
