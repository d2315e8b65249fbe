// hypercube-render: replays an events file on the viewer without a window and
// writes the last frame as a PNG and the final state as JSON.
//
// Exit status: 0 done; 1 an output could not be written (then none is
// changed); 2 bad command line or bad events file (nothing is written then).
#include <CLI/CLI.hpp>

#include <csignal>

#include <iostream>
#include <string>

#include "res/settings.h"
#include "tools/replay/i18n.h"
#include "tools/replay/replay.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;

using replay::N_;
using replay::Tr;

constexpr const char* kUsage =
    N_("Usage: hypercube-render [--events FILE] [--png FILE] [--state FILE]\n");

constexpr const char* kDescription = N_(
    "\n"
    "Starts from the viewer as its dialog opens (reset, then the first frame),\n"
    "applies the events of FILE in order, each ending in a frame, and writes the\n"
    "last frame and the final state. '-' for FILE is standard input or output.\n"
    "\n"
    "Events file, one event a line (blank lines are skipped, and # starts a\n"
    "comment that runs to the end of the line):\n"
    "  scroll BAR CODE POS   WM_VSCROLL from control id BAR (or 'none'); CODE 0..8,\n"
    "                        SB_LINEUP .. SB_ENDSCROLL or any non-negative integer;\n"
    "                        POS the signed thumb position\n"
    "  click ID              button 1002 Proyeccion, 1007 Seccion, 1009 Ambos or\n"
    "                        1010 Inicializar\n"
    "  paint                 WM_PAINT\n"
    "\n"
    "Exit status: 0 done, 1 an output could not be written, 2 bad command line or\n"
    "events file; on 1 and 2 no output file is created or changed.\n");

class UsageFormatter final : public CLI::Formatter {
 public:
  UsageFormatter() { label("FILE", Tr("FILE")); }
  std::string make_usage(const CLI::App*, std::string) const override { return Tr(kUsage); }
};

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A reader that goes away is a write error to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  replay::StartTranslation();
  if (argc <= 1) {
    std::cerr << "hypercube-render: "
              << Tr("nothing to do; give --png or --state, and --events (--help says more)")
              << "\n"
              << Tr(kUsage);
    return kExitBadInput;
  }
  CLI::App app("", "hypercube-render");
  app.footer(Tr(kDescription));
  app.formatter(std::make_shared<UsageFormatter>());
  app.option_defaults()->group(Tr("Options"));
  app.set_help_flag("-h,--help", Tr("Print this help message and exit"));
  app.set_version_flag("--version", "hypercube-render " HYPERCUBE_VERSION,
                       Tr("Display program version information and exit"));
  std::string eventsPath;
  std::string pngPath;
  std::string statePath;
  CLI::Option* eventsOption =
      app.add_option("--events", eventsPath, Tr("events to apply (default: none)"))
          ->type_name("FILE");
  CLI::Option* pngOption =
      app.add_option("--png", pngPath, Tr("the 400 x 400 frame as an 8-bit RGB PNG"))
          ->type_name("FILE");
  CLI::Option* stateOption =
      app.add_option("--state", statePath, Tr("the final state as JSON"))->type_name("FILE");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "hypercube-render: " << replay::Printable(replay::CommandLineError(e.what()))
              << "\n"
              << Tr(kUsage);
    return kExitBadInput;
  }
  const bool wantEvents = eventsOption->count() > 0;
  const bool wantPng = pngOption->count() > 0;
  const bool wantState = stateOption->count() > 0;
  if ((wantEvents && eventsPath.empty()) || (wantPng && pngPath.empty()) ||
      (wantState && statePath.empty())) {
    std::cerr << "hypercube-render: " << Tr("a FILE must not be empty") << "\n" << Tr(kUsage);
    return kExitBadInput;
  }
  if (wantPng && wantState && pngPath == "-" && statePath == "-") {
    std::cerr << "hypercube-render: " << Tr("--png and --state cannot both be standard output")
              << "\n"
              << Tr(kUsage);
    return kExitBadInput;
  }
  std::vector<replay::NamedFile> outputs;
  if (wantPng) outputs.push_back({"--png", pngPath});
  if (wantState) outputs.push_back({"--state", statePath});
  const std::optional<replay::NamedFile> events =
      wantEvents ? std::optional<replay::NamedFile>(replay::NamedFile{"--events", eventsPath})
                 : std::nullopt;
  if (const std::optional<std::string> clash = replay::FindSameFile(events, outputs)) {
    std::cerr << "hypercube-render: " << *clash << "\n" << Tr(kUsage);
    return kExitBadInput;
  }

  // Each event is played as soon as its line is read, so that no events file
  // is held in memory whole.
  replay::Session session;
  if (wantEvents) {
    const std::optional<replay::ParseError> error =
        replay::ReadEvents(eventsPath, [&](const replay::Event& event) { session.Apply(event); });
    if (error) {
      std::cerr << "hypercube-render: " << error->ToString() << "\n";
      return kExitBadInput;
    }
  }

  // Both outputs are made in memory first, so a failure to encode touches no file.
  std::string error;
  std::vector<unsigned char> png;
  if (wantPng && !replay::EncodePng(session.Frame(), png, error)) {
    std::cerr << "hypercube-render: " << error << "\n";
    return kExitWriteFailed;
  }
  const std::string state = !wantState ? std::string() : replay::StateToJson(session.viewer());

  std::vector<replay::OutputFile> files;
  if (wantPng) {
    files.push_back(
        {pngPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())});
  }
  if (wantState) files.push_back({statePath, state});
  if (!replay::WriteOutputs(files, error)) {
    std::cerr << "hypercube-render: " << error << "\n";
    return kExitWriteFailed;
  }
  return 0;
}
