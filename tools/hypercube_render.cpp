// hypercube-render: replays an events file on the viewer without a window and
// writes the last frame as a PNG and the final state as JSON.
//
// Exit status: 0 done; 1 an output could not be written; 2 bad command line
// or bad events file (nothing is written then).
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "tools/replay/replay.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;

constexpr const char* kUsage =
    "Usage: hypercube-render [--events FILE] [--png FILE] [--state FILE]\n";

constexpr const char* kDescription =
    "\n"
    "Starts from the viewer as its dialog opens (reset, then the first frame),\n"
    "applies the events of FILE in order, each ending in a frame, and writes the\n"
    "last frame and the final state. '-' for FILE is standard input or output.\n"
    "\n"
    "Events file, one event a line (blank lines and lines starting with # are\n"
    "skipped):\n"
    "  scroll BAR CODE POS   WM_VSCROLL from control id BAR (or 'none'); CODE 0..8,\n"
    "                        SB_LINEUP .. SB_ENDSCROLL or any non-negative integer;\n"
    "                        POS the signed thumb position\n"
    "  click ID              button 1002 Proyeccion, 1007 Seccion, 1009 Ambos or\n"
    "                        1010 Inicializar\n"
    "  paint                 WM_PAINT\n"
    "\n"
    "Exit status: 0 done, 1 an output could not be written, 2 bad command line or\n"
    "events file (then no output file is created or changed).\n";

class UsageFormatter final : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override { return kUsage; }
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("", "hypercube-render");
  app.footer(kDescription);
  app.formatter(std::make_shared<UsageFormatter>());
  std::string eventsPath;
  std::string pngPath;
  std::string statePath;
  CLI::Option* eventsOption =
      app.add_option("--events", eventsPath, "events to apply (default: none)")->type_name("FILE");
  CLI::Option* pngOption =
      app.add_option("--png", pngPath, "the 400 x 400 frame as an 8-bit RGB PNG")->type_name("FILE");
  CLI::Option* stateOption =
      app.add_option("--state", statePath, "the final state as JSON")->type_name("FILE");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "hypercube-render: " << e.what() << "\n" << kUsage;
    return kExitBadInput;
  }
  const bool wantEvents = eventsOption->count() > 0;
  const bool wantPng = pngOption->count() > 0;
  const bool wantState = stateOption->count() > 0;
  if ((wantEvents && eventsPath.empty()) || (wantPng && pngPath.empty()) ||
      (wantState && statePath.empty())) {
    std::cerr << "hypercube-render: a FILE must not be empty\n" << kUsage;
    return kExitBadInput;
  }
  if (wantPng && wantState && pngPath == "-" && statePath == "-") {
    std::cerr << "hypercube-render: --png and --state cannot both be standard output\n"
              << kUsage;
    return kExitBadInput;
  }

  std::vector<replay::Event> events;
  if (wantEvents) {
    replay::ParsedEvents parsed = replay::ReadEvents(eventsPath);
    if (parsed.error) {
      std::cerr << "hypercube-render: " << parsed.error->ToString() << "\n";
      return kExitBadInput;
    }
    events = std::move(parsed.events);
  }

  replay::Session session;
  session.Apply(events);

  // Both outputs are made in memory first, so a failure to encode touches no file.
  std::string error;
  std::vector<unsigned char> png;
  if (wantPng && !replay::EncodePng(session.Frame(), png, error)) {
    std::cerr << "hypercube-render: " << error << "\n";
    return kExitWriteFailed;
  }
  const std::string state = !wantState ? std::string() : replay::StateToJson(session.viewer());

  if (wantPng &&
      !replay::WriteOutput(pngPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                           error)) {
    std::cerr << "hypercube-render: " << error << "\n";
    return kExitWriteFailed;
  }
  if (wantState && !replay::WriteOutput(statePath, state, error)) {
    std::cerr << "hypercube-render: " << error << "\n";
    return kExitWriteFailed;
  }
  return 0;
}
