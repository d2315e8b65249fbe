// hypercube-render: replays an events file on the viewer without a window and
// writes the last frame as a PNG or SVG, the final state as JSON or as the web
// page's address fragment, and every frame as an animated GIF.
//
// Exit status: 0 done; 1 an output could not be written (then none is
// changed); 2 bad command line or bad events file (nothing is written then).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <iterator>

#include <iostream>
#include <string>

#include "res/settings.h"
#include "tools/replay/i18n.h"
#include "tools/replay/pictures.h"
#include "tools/replay/replay.h"

namespace {

// Returned both when WriteOutputs fails and when the PNG or GIF cannot be encoded.
constexpr int kExitWriteFailed = 1;
// Covers every refusal up to the end of the replay: the command line, the start state, the events,
// and --gif on a build without an encoder.
constexpr int kExitBadInput = 2;

using replay::Say;
using replay::Tr;

// Held here in its untranslated form, since a constant is set before StartTranslation has run;
// each use passes it through Tr.
constexpr const char* kUsage =
    N_("Usage: hypercube-render [--start STATE] [--events FILE] [--png FILE] [--state FILE]\n"
       "                        [--svg FILE] [--gif FILE [--delay CS]] [--link FILE]\n");

// The events' vocabulary is the Windows messages the dialog receives; the
// lists of bars and buttons come from the viewer's tables.
std::string Description() {
  // The text is translated in pieces with the lists of bars and buttons spliced in between, so the
  // translated strings hold no copy of those lists.
  std::string text = Tr(
      "\n"
      "Starts from the viewer as its dialog opens (reset, then the first frame), or\n"
      "from a state that --state wrote, applies the events of FILE in order, each\n"
      "ending in a frame, and writes the last frame, the final state, or the\n"
      "animation of every frame. '-' for FILE is standard input or output.\n"
      "\n"
      "Events file, one event a line (blank lines are skipped, and # starts a\n"
      "comment that runs to the end of the line). The words are those of the\n"
      "Windows messages that the dialog's controls send:\n"
      "  scroll BAR CODE POS   a scroll bar is used (WM_VSCROLL). BAR is the bar, by\n"
      "                        name or control id, or 'none' for a message that\n"
      "                        names no bar; CODE is what was done to it, by name\n"
      "                        or number (any other non-negative integer is passed\n"
      "                        on and does nothing); POS is the signed thumb\n"
      "                        position, read by the two thumb codes only\n"
      "  click BUTTON          a button is pressed (BN_CLICKED), by caption or id\n"
      "  paint                 the window is redrawn (WM_PAINT)\n"
      "\n"
      "Bars (name and id):\n");
  text += replay::BarNamesHelp();
  text += Tr("Buttons (caption and id):\n");
  text += replay::ButtonNamesHelp();
  // Unlike the bars and buttons, this table and the sentence on codes 0, 1, 4 and 5 are fixed
  // text. A change in which codes move a bar has to be repeated here, and in the translations of
  // this string.
  text += Tr(
      "Names may be written in any case, with or without accents (seccion, xy).\n"
      "\n"
      "Scroll codes (number, name, the user's action that sends it):\n"
      "  0 SB_LINEUP         the arrow at the top, or the Up key: one step back\n"
      "  1 SB_LINEDOWN       the arrow at the bottom, or the Down key: one step on\n"
      "  2 SB_PAGEUP         a click in the bar above the thumb\n"
      "  3 SB_PAGEDOWN       a click in the bar below the thumb\n"
      "  4 SB_THUMBPOSITION  the thumb let go at POS\n"
      "  5 SB_THUMBTRACK     the thumb dragged to POS\n"
      "  6 SB_TOP            the Home key\n"
      "  7 SB_BOTTOM         the End key\n"
      "  8 SB_ENDSCROLL      the end of a gesture (the button or key released)\n"
      "The viewer moves a bar on 0, 1, 4 and 5; any message from TRS also turns\n"
      "the section on.\n"
      "\n"
      "--start reads a state file as --state writes it (verticesByAxis and section\n"
      "may be left out) and refuses one whose fields are not a state of the viewer.\n"
      "--link writes the web page's address fragment (without the '#') of the final\n"
      "state: the viewer's page opened at PAGE#FRAGMENT starts in that pose.\n"
      "--gif writes the opening frame and every frame the events draw, equal\n"
      "frames in a row merged into one, looping forever");
  // The piece before this one stops without a full stop, and this one completes its sentence: a
  // plain ".\n" when there is an encoder, otherwise a clause saying that --gif is refused.
  text += replay::GifAnimation::Available()
              ? ".\n"
              : Tr("; this build has no\nGIF encoder (only the Linux build has), and refuses "
                   "--gif.\n");
  text += Tr(
      "\n"
      "Exit status: 0 done, 1 an output could not be written, 2 bad command line,\n"
      "events file or start state; on 1 and 2 no output file is created or changed.\n");
  return text;
}

// Replaces the usage line that CLI11 would build from the options with kUsage, so --help and the
// error messages show the same synopsis. The labels translate the type names given to the options;
// CS has no label and is printed as it is. The constructor calls Tr, so an object must be made
// after StartTranslation.
class UsageFormatter final : public CLI::Formatter {
 public:
  UsageFormatter() {
    label("FILE", Tr("FILE"));
    label("STATE", Tr("STATE"));
  }
  std::string make_usage(const CLI::App*, std::string) const override { return Tr(kUsage); }
};

}  // namespace

// Runs in stages whose order keeps the promise about files: parse, check the options against each
// other, replay, encode into memory, and write in one last call. Each failure before that call
// returns with no output opened here, so a new check or encoder belongs above WriteOutputs.
int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A reader that goes away is a write error to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Must precede the first Tr, and so the building of the options, because CLI11 stores their
  // descriptions as finished strings.
  replay::StartTranslation();
  // Only a bare command is refused. With --events alone the run goes on, so a file of events can
  // be checked without writing anything: a bad line still gives status 2.
  if (argc <= 1) {
    std::cerr << "hypercube-render: "
              << Tr("nothing to do; give --png, --state, --svg, --gif or --link, and --events "
                    "(--help says more)")
              << "\n"
              << Tr(kUsage);
    return kExitBadInput;
  }
  CLI::App app("", "hypercube-render");
  app.footer(Description());
  app.formatter(std::make_shared<UsageFormatter>());
  // CLI11 copies these defaults into an option when it is created, so the translated heading has
  // to be set before the flags and options below are added.
  app.option_defaults()->group(Tr("Options"));
  app.set_help_flag("-h,--help", Tr("Print this help message and exit"));
  app.set_version_flag("--version", "hypercube-render " HYPERCUBE_VERSION,
                       Tr("Display program version information and exit"));
  std::string startPath;
  std::string eventsPath;
  std::string pngPath;
  std::string statePath;
  std::string svgPath;
  std::string gifPath;
  std::string linkPath;
  // Wider than the range it must be in, so that a number out of that range
  // is refused as such, not as text that is not a number.
  int64_t delay = replay::kDefaultGifDelay;
  // The Option pointers are kept for count(), which tells an option that was left out from one
  // given an empty or default value. The variables alone cannot show that.
  CLI::Option* startOption =
      app.add_option("--start", startPath, Tr("start from this state file (default: the opening)"))
          ->type_name("STATE");
  CLI::Option* eventsOption =
      app.add_option("--events", eventsPath, Tr("events to apply (default: none)"))
          ->type_name("FILE");
  CLI::Option* pngOption =
      app.add_option("--png", pngPath, Tr("the 400 x 400 frame as an 8-bit RGB PNG"))
          ->type_name("FILE");
  CLI::Option* stateOption =
      app.add_option("--state", statePath, Tr("the final state as JSON"))->type_name("FILE");
  CLI::Option* svgOption =
      app.add_option("--svg", svgPath, Tr("the last frame as a 400 x 400 SVG, one line per segment"))
          ->type_name("FILE");
  CLI::Option* gifOption =
      app.add_option("--gif", gifPath,
                     replay::GifAnimation::Available()
                         ? Tr("every frame as an animated GIF")
                         : Tr("every frame as an animated GIF (Linux build only)"))
          ->type_name("FILE");
  CLI::Option* delayOption =
      app.add_option("--delay", delay,
                     Tr("hundredths of a second per frame of --gif, 1..65535 (default 4)"))
          ->type_name("CS");
  CLI::Option* linkOption =
      app.add_option("--link", linkPath, Tr("the final state as the page's address fragment"))
          ->type_name("FILE");

  // CLI11 reports --help and --version by throwing, and both exceptions derive from ParseError.
  // Their handlers must stay ahead of the general one, or a request for help would end as an error
  // with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "hypercube-render: " << replay::CommandLineError(e.what(), app.remaining())
              << "\n"
              << Tr(kUsage);
    return kExitBadInput;
  }
  // Ties an option's spelling to its parsed value, so that the checks below can loop over the
  // options. The path is a reference to the local string in main.
  struct Named {
    const char* option;
    CLI::Option* given;
    const std::string& path;
  };
  const Named inputs[] = {{"--start", startOption, startPath},
                          {"--events", eventsOption, eventsPath}};
  // The order of this table, not that of the command line, decides which option a message names
  // first: "--state - --png -" is reported as --png and --state.
  const Named outputNames[] = {{"--png", pngOption, pngPath},
                               {"--state", stateOption, statePath},
                               {"--svg", svgOption, svgPath},
                               {"--gif", gifOption, gifPath},
                               {"--link", linkOption, linkPath}};
  // The path of an option left out is empty too, so count() is needed to refuse only an empty
  // value that was really given.
  const auto givenEmpty = [](const Named& named) {
    return named.given->count() > 0 && named.path.empty();
  };
  if (std::any_of(std::begin(inputs), std::end(inputs), givenEmpty) ||
      std::any_of(std::begin(outputNames), std::end(outputNames), givenEmpty)) {
    std::cerr << "hypercube-render: " << Tr("a FILE must not be empty") << "\n" << Tr(kUsage);
    return kExitBadInput;
  }
  const bool wantStart = startOption->count() > 0;
  const bool wantEvents = eventsOption->count() > 0;
  const bool wantGif = gifOption->count() > 0;
  // Standard input can be read through only once, so it cannot supply both the state and the
  // events.
  if (wantStart && wantEvents && startPath == "-" && eventsPath == "-") {
    std::cerr << "hypercube-render: " << Tr("--start and --events cannot both be standard input")
              << "\n"
              << Tr(kUsage);
    return kExitBadInput;
  }
  // Only names are gathered here, for the check for clashes; the contents are paired with their
  // paths in files, after the replay.
  std::vector<replay::NamedFile> outputs;
  const char* standardOutput = nullptr;
  for (const Named& named : outputNames) {
    if (named.given->count() == 0) continue;
    if (named.path == "-") {
      if (standardOutput != nullptr) {
        std::cerr << "hypercube-render: "
                  << Say("{1} and {2} cannot both be standard output",
                         {standardOutput, named.option})
                  << "\n"
                  << Tr(kUsage);
        return kExitBadInput;
      }
      standardOutput = named.option;
    }
    outputs.push_back({named.option, named.path});
  }
  // The value cannot show whether --delay was given, because it starts at the default. Even
  // "--delay 4" without --gif is refused.
  if (delayOption->count() > 0 && !wantGif) {
    std::cerr << "hypercube-render: " << Tr("--delay needs --gif") << "\n" << Tr(kUsage);
    return kExitBadInput;
  }
  // Tested while delay is still 64 bits wide, before it is narrowed to int for GifAnimation. Both
  // ends are inclusive: 1 passes and 0 does not.
  if (delay < 1 || delay > replay::kMaxGifDelay) {
    std::cerr << "hypercube-render: " << Say("--delay {1} is outside 1..65535", {std::to_string(delay)})
              << "\n"
              << Tr(kUsage);
    return kExitBadInput;
  }
  // Found before any event is read, so a long replay is not spent on an animation that cannot be
  // encoded.
  if (wantGif && !replay::GifAnimation::Available()) {
    std::cerr << "hypercube-render: "
              << Tr("--gif: this build has no GIF encoder; the Linux build of hypercube-render "
                    "writes animations")
              << "\n";
    return kExitBadInput;
  }
  // The outputs among themselves, then each input against them.
  for (const Named* input : {static_cast<const Named*>(nullptr), &inputs[0], &inputs[1]}) {
    // The null entry is the round that compares the outputs alone, so it must be tested before
    // given is read. With "--events a --png a" the first round has a single output, the --start
    // round is skipped, and the --events round passes a along with the outputs. The two inputs are
    // not compared with each other, as reading one file twice does no harm to it.
    if (input != nullptr && input->given->count() == 0) continue;
    const std::optional<replay::NamedFile> file =
        input == nullptr
            ? std::nullopt
            : std::optional<replay::NamedFile>(replay::NamedFile{input->option, input->path});
    if (const std::optional<std::string> clash = replay::FindSameFile(file, outputs)) {
      std::cerr << "hypercube-render: " << *clash << "\n" << Tr(kUsage);
      return kExitBadInput;
    }
  }

  // Optional because the session is built in one of two ways, and from a start state only once
  // that state has been read and accepted.
  std::optional<replay::Session> session;
  if (wantStart) {
    SavedState start;
    std::string error;
    if (!replay::ReadStateFile(startPath, start, error)) {
      std::cerr << "hypercube-render: --start " << error << "\n";
      return kExitBadInput;
    }
    session.emplace(start);
  } else {
    session.emplace();
  }

  // Each event is played as soon as its line is read, so that no events file
  // is held in memory whole; the animation takes each frame as it is drawn.
  replay::GifAnimation gif(static_cast<int>(delay));
  // The opening frame goes in before any event, so three events lead to four calls of Add.
  if (wantGif) gif.Add(session->Frame());
  if (wantEvents) {
    const std::optional<replay::ParseError> error =
        replay::ReadEvents(eventsPath, [&](const replay::Event& event) {
          // Apply comes first, so that Frame gives the picture this event produced and not the one
          // before it.
          session->Apply(event);
          if (wantGif) gif.Add(session->Frame());
        });
    // Events ahead of the bad line have already changed the session by now. That leaves no trace,
    // because the session is dropped here and no output has been made from it.
    if (error) {
      std::cerr << "hypercube-render: " << error->ToString() << "\n";
      return kExitBadInput;
    }
  }

  // Every output is made in memory first, so a failure to encode touches no file.
  std::string error;
  std::vector<replay::OutputFile> files;
  // These buffers are declared outside the blocks that fill them, so that they outlive the entries
  // in files until WriteOutputs has run. Each is filled before its entry is made and must not be
  // changed afterwards, since bytesOf returns a view into the vector and a reallocation would
  // leave it dangling.
  std::vector<unsigned char> png;
  std::vector<unsigned char> animation;
  std::string state;
  std::string svg;
  std::string link;
  // The size is passed explicitly because PNG and GIF data contain zero bytes, at which a view
  // built from the pointer alone would stop.
  const auto bytesOf = [](const std::vector<unsigned char>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  if (pngOption->count() > 0) {
    if (!replay::EncodePng(session->Frame(), png, error)) {
      std::cerr << "hypercube-render: " << error << "\n";
      return kExitWriteFailed;
    }
    files.push_back({pngPath, bytesOf(png)});
  }
  if (stateOption->count() > 0) {
    state = replay::StateToJson(session->viewer());
    files.push_back({statePath, state});
  }
  if (svgOption->count() > 0) {
    svg = replay::FrameToSvg(session->viewer());
    files.push_back({svgPath, svg});
  }
  if (wantGif) {
    // Finish has to follow the last Add, so it waits until the whole replay is done.
    if (!gif.Finish(animation, error)) {
      std::cerr << "hypercube-render: " << error << "\n";
      return kExitWriteFailed;
    }
    files.push_back({gifPath, bytesOf(animation)});
  }
  if (linkOption->count() > 0) {
    // The newline ends the line in the file or on the terminal and is not part of the fragment.
    link = EncodeStateLink(CaptureState(session->viewer())) + "\n";
    files.push_back({linkPath, link});
  }
  // All the files go in one call, since a separate call for each could leave the first ones
  // changed when a later one fails.
  if (!replay::WriteOutputs(files, error)) {
    std::cerr << "hypercube-render: " << error << "\n";
    return kExitWriteFailed;
  }
  return 0;
}
