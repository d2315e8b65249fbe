// The program's entry point on Linux: the toolkit first, then the
// application object's start-up. Kept alone in its file so that a test
// program with its own main does not pull it in.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/framework.h"
#include "platform/qt/qt_backend.h"

namespace {

bool Empty(const char* value) { return value == nullptr || *value == '\0'; }

// What the toolkit said while it looked for a display: the first warning
// names the cause ("could not connect to display :99", "Could not find the
// Qt platform plugin ..."); the fatal message after it only adds advice.
std::string g_firstComplaint;

void StartUpMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const std::string text = message.section(QChar(u'\n'), 0, 0).toStdString();
  if (type != QtFatalMsg) {
    if (g_firstComplaint.empty() && type != QtDebugMsg && type != QtInfoMsg)
      g_firstComplaint = text;
    return;
  }
  std::fprintf(stderr, "hypercube: cannot open the window: %s\n",
               (g_firstComplaint.empty() ? text : g_firstComplaint).c_str());
  // Ends here with a plain failure instead of the toolkit's abort and core.
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the X11 platform would abort with a core dump; say so
  // plainly instead.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool needsDisplay = Empty(platform) || std::strncmp(platform, "xcb", 3) == 0;
  if (needsDisplay && Empty(std::getenv("DISPLAY")) && Empty(std::getenv("WAYLAND_DISPLAY"))) {
    std::fprintf(stderr,
                 "hypercube: no display to open the window on (DISPLAY is not set); run it in a "
                 "desktop session, or under a virtual X server such as xvfb-run.\n");
    return 1;
  }
  // A display that cannot be reached, or a platform plugin that is not
  // installed, is fatal inside the toolkit's start-up: say it in one line.
  QtMessageHandler previous = qInstallMessageHandler(StartUpMessages);
  QApplication application(argc, argv);
  qInstallMessageHandler(previous);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(qtfw::DialogFont());
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  return 0;
}
