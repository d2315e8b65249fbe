// hypercube-render's animation, vector frame, start state and link as the
// program writes them: each GIF frame against --png of the same prefix of
// the events, each SVG line against the frame's own segments, a split replay
// joined through --start against the whole one, and bad start states refused.
#include <gif_lib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "tests/tool/random_streams.h"
#include "tests/tool/scratch.h"
#include "tools/replay/pictures.h"
#include "tools/replay/replay.h"
#include "viewer/frame.h"

namespace {

using tooltest::Contents;
using tooltest::Put;

// A status of -1 means that no exit code was obtained; the tests expect 0 for success and 2 for
// refused input.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// gtest builds a new fixture object for each test, and with it a new scratch folder, so files such
// as a.events or out.png in one test are not seen by another. Within one test the folder is shared
// by its runs of the program.
class RenderTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return scratch_.File(name); }

  // hypercube-render with `arguments`, run in the scratch folder; in English,
  // whatever the user's locale.
  RunResult Render(const std::string& arguments) {
    // The cd lets tests pass bare file names, which messages then repeat without the folder's
    // path. LANGUAGE is emptied as well because gettext prefers it to LC_ALL. The arguments are
    // not quoted, so the shell splits them into words. Standard input is /dev/null, so a run that
    // reads it gets end of file instead of waiting.
    const std::string command = "cd '" + scratch_.path() + "' && LANGUAGE= LC_ALL=C.UTF-8 '" +
                                std::string(HYPERCUBE_RENDER) + "' " + arguments +
                                " </dev/null >run.out 2>run.err";
    // system() returns after the shell has ended, so both output files are complete when they are
    // read below. The next run overwrites them, which is why their text is copied into the result.
    const int raw = std::system(command.c_str());
    RunResult run;
    // raw is a wait status, not an exit code: an exit with 2 arrives as 512 on Linux. If a signal
    // kills the program, the shell normally reports 128 plus the signal number, which no test
    // takes for 0 or 2.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Contents(File("run.out"));
    run.err = Contents(File("run.err"));
    return run;
  }

  // True for anything stat can reach under that name, folders included; a failure of any kind
  // counts as absent.
  bool Exists(const std::string& name) const {
    struct stat info {};
    return ::stat(File(name).c_str(), &info) == 0;
  }

  tooltest::ScratchFolder scratch_{"hypercube-pictures-"};
};

// ---- GIF -----------------------------------------------------------------------

struct GifFrame {
  replay::Image image;
  // In hundredths of a second, the unit of the GIF format.
  int delay = 0;
};

struct DecodedGif {
  std::vector<GifFrame> frames;
  bool loopsForever = false;
  // Empty after a complete decode. Otherwise frames may hold those decoded before the failure, so
  // callers check this first.
  std::string error;
};

// Decoded with giflib's reader, each frame through its own colour table (or
// the global one).
DecodedGif DecodeGif(const std::string& path) {
  DecodedGif result;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    result.error = std::string("cannot open: ") + GifErrorString(code);
    return result;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    // The error code is copied out before the close, because DGifCloseFile frees gif.
    result.error = std::string("cannot read: ") + GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return result;
  }
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& saved = gif->SavedImages[k];
    // The loop request takes two neighbouring blocks, an 11-byte application name and then 3 bytes
    // of data, hence the look at e + 1 and the bound that keeps it inside the array. In the data,
    // 1 marks the loop count and the next two bytes hold it, low byte first: 1,0,0 repeats for
    // ever, while 1,3,0 would leave the flag false.
    for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = saved.ExtensionBlocks[e];
      const ExtensionBlock& next = saved.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 &&
          next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0) {
        result.loopsForever = true;
      }
    }
    GraphicsControlBlock control{};
    // This fails when the frame has no graphics control extension. Without it there is no delay to
    // compare, so it counts as an error and not as a delay of 0.
    if (DGifSavedExtensionToGCB(gif, k, &control) == GIF_ERROR) {
      result.error = "frame " + std::to_string(k) + " has no delay";
      break;
    }
    const GifImageDesc& desc = saved.ImageDesc;
    // A frame's own table takes precedence over the global one, as the format requires.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    // A GIF may store just the changed rectangle of a frame. This reader demands the full screen
    // size at offset 0,0, so a frame can be compared alone, without painting it over the ones
    // before.
    if (desc.Left != 0 || desc.Top != 0 || desc.Width != gif->SWidth ||
        desc.Height != gif->SHeight || map == nullptr) {
      result.error = "frame " + std::to_string(k) + " is not a whole picture with colours";
      // Leaves the loop and does not return, so that the file is still closed below.
      break;
    }
    GifFrame frame;
    frame.delay = control.DelayTime;
    frame.image = replay::Image(desc.Width, desc.Height);
    for (size_t i = 0; i < frame.image.pixels.size(); ++i) {
      const GifColorType c = map->Colors[saved.RasterBits[i]];
      // Packs the colour as opaque ARGB, the layout compared with the decoded PNG: red 255, green
      // 0, blue 0 becomes 0xFFFF0000. The channels are widened first so that the shifts work on
      // unsigned 32-bit values.
      frame.image.pixels[i] =
          0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
    }
    result.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &code);
  return result;
}

struct GifCase {
  const char* name;
  std::string events;
  int delay;  // 0: the default

  // gtest calls this to show the parameter in its messages, which keeps the long event text out of
  // them.
  friend void PrintTo(const GifCase& row, std::ostream* os) { *os << row.name; }
};

class GifTest : public RenderTest, public ::testing::WithParamInterface<GifCase> {};

// The frames unrolled by their delays are, one for one, the opening frame and
// the frame --png writes after each prefix of the events; and no two frames
// in a row are equal.
TEST_P(GifTest, EachFrameIsThePngOfItsPrefix) {
  const GifCase& row = GetParam();
  Put(File("all.events"), row.events);
  // A row with delay 0 passes no --delay and expects kDefaultGifDelay, so it also checks which
  // default the program uses.
  const int delay = row.delay == 0 ? replay::kDefaultGifDelay : row.delay;
  const std::string delayOption = row.delay == 0 ? "" : " --delay " + std::to_string(row.delay);
  const RunResult run = Render("--events all.events --gif all.gif" + delayOption);
  ASSERT_EQ(run.status, 0) << run.err;
  const DecodedGif gif = DecodeGif(File("all.gif"));
  ASSERT_EQ(gif.error, "");
  EXPECT_TRUE(gif.loopsForever);

  std::vector<replay::Image> unrolled;
  for (size_t k = 0; k < gif.frames.size(); ++k) {
    const GifFrame& frame = gif.frames[k];
    // Equal pictures in a row are merged into one frame with their delays added, so a delay must
    // be a positive multiple of the step. With a step of 7, the opening frame and two paints that
    // change nothing give one frame of 21, which unrolls below into three pictures.
    ASSERT_EQ(frame.delay % delay, 0) << "frame " << k;
    ASSERT_GT(frame.delay, 0) << "frame " << k;
    if (k > 0 && frame.delay < replay::kMaxGifDelay) {
      EXPECT_NE(frame.image, gif.frames[k - 1].image) << "frames " << k - 1 << " and " << k;
    }
    for (int n = 0; n < frame.delay / delay; ++n) unrolled.push_back(frame.image);
  }
  const replay::ParsedEvents parsed = replay::ParseEvents(row.events, "all.events");
  ASSERT_FALSE(parsed.error);
  // One picture for the state before any event and one after each event. This must stop the test
  // on a mismatch, since the loop below indexes unrolled by prefix.
  ASSERT_EQ(unrolled.size(), parsed.events.size() + 1);
  std::vector<std::string> lines;
  // Each event is written back as its own line, so that a prefix of the stream can be cut at any
  // event.
  for (const replay::Event& event : parsed.events) lines.push_back(replay::FormatEvent(event));
  // Both ends count: prefix 0 is an empty events file, the opening frame, and the last prefix is
  // the whole stream. The five events of the drag case therefore take six runs of the program,
  // each overwriting prefix.events and prefix.png.
  for (size_t prefix = 0; prefix <= lines.size(); ++prefix) {
    std::string text;
    for (size_t i = 0; i < prefix; ++i) text += lines[i] + "\n";
    Put(File("prefix.events"), text);
    ASSERT_EQ(Render("--events prefix.events --png prefix.png").status, 0);
    replay::Image png;
    std::string error;
    ASSERT_TRUE(replay::ReadPng(File("prefix.png"), png, error)) << error;
    ASSERT_EQ(unrolled[prefix], png) << "after " << prefix << " events";
  }
}

// The name of a row becomes part of the test's name, so it must be unique in its suite and made of
// letters and digits. The same holds for the other suites below.
INSTANTIATE_TEST_SUITE_P(
    Animations, GifTest,
    ::testing::Values(
        GifCase{"NoEventsIsTheOpeningFrame", "", 0},
        GifCase{
            "ADragOfTheThumb",
            "scroll XY SB_THUMBTRACK 40\nscroll XY SB_THUMBTRACK 52\nscroll XY SB_THUMBTRACK 64\n"
            "scroll XY SB_THUMBPOSITION 64\nscroll XY SB_ENDSCROLL 0\n",
            0},
        GifCase{"RepeatsMergeWithTheirDelays",
                "paint\npaint\nclick Ambos\nscroll TRS SB_LINEDOWN 0\nscroll TRS SB_ENDSCROLL 0\n"
                "paint\nclick Ambos\nscroll ZT SB_LINEDOWN 0\n",
                7},
        GifCase{
            "SectionAndProjectionSwitched",
            "click Seccion\nclick Proyeccion\nclick Seccion\nclick Proyeccion\nclick Inicializar\n"
            "scroll TRS SB_THUMBTRACK -180\nscroll YT SB_THUMBTRACK 200\n",
            1},
        GifCase{"ARandomStream", tooltest::EventsText(tooltest::RandomStream(42, 40)), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The format stores a delay in 16 bits, so 65535 is the longest a single frame can last.
TEST_F(RenderTest, AStillFrameLongerThanAGifFrameIsSplit) {
  Put(File("still.events"), "paint\npaint\n");
  ASSERT_EQ(Render("--events still.events --gif still.gif --delay 40000").status, 0);
  const DecodedGif gif = DecodeGif(File("still.gif"));
  ASSERT_EQ(gif.error, "");
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].delay, 65535);
  // The opening frame and two paints last 3 * 40000 = 120000 together. The first frame takes 65535
  // and the second the remaining 54465, with the same picture.
  EXPECT_EQ(gif.frames[1].delay, 3 * 40000 - 65535);
  EXPECT_EQ(gif.frames[0].image, gif.frames[1].image);
}

struct BadDelay {
  const char* name;
  const char* arguments;
  const char* message;

  friend void PrintTo(const BadDelay& row, std::ostream* os) { *os << row.name; }
};

class BadDelayTest : public RenderTest, public ::testing::WithParamInterface<BadDelay> {};

TEST_P(BadDelayTest, IsRefusedAndWritesNothing) {
  const RunResult run = Render(GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  // Compares the first line of the error output and ignores what follows it. If there is no
  // newline, find gives npos and substr takes the whole text.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            std::string("hypercube-render: ") + GetParam().message);
  EXPECT_FALSE(Exists("out.gif"));
  // The Zero row also asks for a PNG, which the bad delay does not concern; it must not be written
  // either.
  EXPECT_FALSE(Exists("out.png"));
}

// 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, a valid delay, so that row shows that
// the range is checked on the full number. 0 and 65536 lie just outside the two ends of the range.
INSTANTIATE_TEST_SUITE_P(
    Animations, BadDelayTest,
    ::testing::Values(
        BadDelay{"Zero", "--gif out.gif --png out.png --delay 0", "--delay 0 is outside 1..65535"},
        BadDelay{"TooLong", "--gif out.gif --delay 65536", "--delay 65536 is outside 1..65535"},
        BadDelay{"Negative", "--gif out.gif --delay -4", "--delay -4 is outside 1..65535"},
        BadDelay{"WithoutGif", "--png out.png --delay 4", "--delay needs --gif"},
        BadDelay{"NotANumber", "--gif out.gif --delay fast", "--delay \"fast\" is not an integer"},
        BadDelay{"BeyondAnyInt", "--gif out.gif --delay 4294967297",
                 "--delay 4294967297 is outside 1..65535"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- SVG -----------------------------------------------------------------------

// A surface that keeps each line with the colour of the pen it is drawn with.
class SegmentsSurface final : public DrawingSurface {
 public:
  struct Line {
    int x0, y0, x1, y1;
    std::string colour;
    // Compares end points in their given order as well as the colour: the same segment drawn from
    // the other end is not equal.
    friend bool operator==(const Line&, const Line&) = default;
  };
  std::vector<Line> lines;

  // A pen is the index of its colour in colours_. Entries are never removed, and DeletePen does
  // nothing, so a pen's number keeps its meaning however many pens a frame creates.
  Pen CreatePen(Rgb colour) override {
    colours_.push_back(colour);
    return static_cast<Pen>(colours_.size() - 1);
  }
  // Copies the colour, so lines take the one selected last. The pen must have come from CreatePen
  // of this same surface, as it is used as an index unchecked.
  void SelectPen(Pen pen) override { pen_ = colours_[pen]; }
  void DrawLine(int x0, int y0, int x1, int y1) override {
    // Room for '#', six hex digits and the closing zero. The digits are lower case, as in the
    // SVG's stroke attributes, because the two are compared as text.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", pen_.r, pen_.g, pen_.b);
    lines.push_back(Line{x0, y0, x1, y1, hex});
  }
  // Canvas, background and copying leave no trace here, so the comparison covers line segments
  // alone; the test looks for the SVG's background rectangle by itself.
  void OpenWindowSurface() override {}
  void CreateCanvas(int, int) override {}
  void SelectBackgroundBrush() override {}
  void DrawRectangle(int, int, int, int) override {}
  void CopyToWindow(int, int, int, int) override {}
  void ReleaseCanvas() override {}
  void ReleaseWindowSurface() override {}
  void DeletePen(Pen) override {}

 private:
  std::vector<Rgb> colours_;
  Rgb pen_{};
};

std::vector<SegmentsSurface::Line> SvgLines(const std::string& svg) {
  // Matches one exact spelling: attributes in this order, whole-number coordinates and a six-digit
  // lower-case colour. A line element written in another way is not collected, and the comparison
  // with the drawn segments then fails. If the program's SVG format changes, this must change with
  // it.
  static const std::regex kLine(
      "<line x1=\"(-?\\d+)\" y1=\"(-?\\d+)\" x2=\"(-?\\d+)\" y2=\"(-?\\d+)\" "
      "stroke=\"(#[0-9a-f]{6})\"/>");
  std::vector<SegmentsSurface::Line> lines;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kLine); it != std::sregex_iterator();
       ++it) {
    lines.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]),
                     std::stoi((*it)[4]), (*it)[5]});
  }
  return lines;
}

struct SvgCase {
  const char* name;
  std::string events;
  size_t whiteLines;
  size_t redLines;

  friend void PrintTo(const SvgCase& row, std::ostream* os) { *os << row.name; }
};

class SvgTest : public RenderTest, public ::testing::WithParamInterface<SvgCase> {};

TEST_P(SvgTest, HasOneLinePerSegmentOfTheFrame) {
  const SvgCase& row = GetParam();
  Put(File("frame.events"), row.events);
  const RunResult run = Render("--events frame.events --svg frame.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = Contents(File("frame.svg"));
  // rfind with position 0 can match just at the start, so this asks whether the file begins with
  // the header.
  EXPECT_EQ(
      svg.rfind(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
          "width=\"400\" height=\"400\" viewBox=\"0 0 400 400\">\n",
          0),
      0u)
      << svg.substr(0, 200);
  EXPECT_NE(svg.find("<rect x=\"0.5\" y=\"0.5\" width=\"399\" height=\"399\" fill=\"#404040\" "
                     "stroke=\"#ffffff\"/>"),
            std::string::npos);

  // The frame's own segments: the last frame drawn again on a recording surface.
  replay::Session session;
  session.Apply(replay::ParseEvents(row.events, "frame.events").events);
  // The frame is drawn from a copy, which leaves the session's own viewer as the events left it.
  Viewer copy = session.viewer();
  SegmentsSurface surface;
  viewer::RenderFrame(copy, surface);
  const std::vector<SegmentsSurface::Line> lines = SvgLines(svg);
  // Vectors are compared in order, so the SVG must list the segments in the sequence in which the
  // frame draws them, with equal coordinates and colours.
  EXPECT_EQ(lines, surface.lines);
  const auto count = [&](const char* colour) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const auto& l) { return l.colour == colour; }));
  };
  EXPECT_EQ(count("#ffffff"), row.whiteLines);
  EXPECT_EQ(count("#ff0000"), row.redLines);
  // With the two counts above, this rules out a line of any third colour.
  EXPECT_EQ(lines.size(), row.whiteLines + row.redLines);
}

// White lines belong to the projection and red ones to the section. A hypercube has 16 corners
// with 4 edges at each, so 16 * 4 / 2 = 32 edges; the section at the centre is a cube with 12
// edges. The counts are fixed here, apart from the comparison with RenderFrame, so that a change
// in both drawings at once is noticed.
INSTANTIATE_TEST_SUITE_P(
    Frames, SvgTest,
    ::testing::Values(
        SvgCase{"OpeningProjection", "", 32, 0},
        SvgCase{"BothAtTheCentre", "click Ambos\n", 32, 12},
        SvgCase{"SectionOnly", "click Ambos\nclick Proyeccion\nscroll ZT SB_THUMBTRACK 30\n", 0,
                12},
        SvgCase{"EmptySection", "scroll TRS SB_THUMBTRACK 300\nclick Proyeccion\n", 0, 0},
        SvgCase{"ARandomStream", tooltest::EventsText(tooltest::RandomStream(5, 400)), 32, 18}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- --start and --link ------------------------------------------------------------

// A long random stream split in two: the first part's --state through
// --start, then the second part, gives every output byte for byte as the
// whole stream.
TEST_F(RenderTest, StartFromTheStateOfTheFirstPartIsTheWholeReplay) {
  for (uint32_t seed : {11u, 12u, 13u}) {
    const std::vector<replay::Event> events = tooltest::RandomStream(seed, 20000);
    // The split moves with the seed: after 14000, 15000 and 16000 events for seeds 11, 12 and 13.
    const size_t split = 3000 + seed * 1000;
    Put(File("a.events"), tooltest::EventsText(events, 0, split));
    Put(File("b.events"), tooltest::EventsText(events, split));
    Put(File("ab.events"), tooltest::EventsText(events));
    ASSERT_EQ(Render("--events a.events --state a.json").status, 0);
    // Each {} stands for a file stem, so both runs ask for the same four kinds of output under
    // different names.
    const std::string outputs = " --png {}.png --state {}.json --svg {}.svg --link {}.link";
    const auto named = [&](const std::string& stem) {
      // The braces are escaped because a regular expression would otherwise read them as a repeat
      // count.
      return std::regex_replace(outputs, std::regex("\\{\\}"), stem);
    };
    const RunResult joined = Render("--start a.json --events b.events" + named("joined"));
    ASSERT_EQ(joined.status, 0) << joined.err;
    ASSERT_EQ(Render("--events ab.events" + named("whole")).status, 0);
    for (const char* kind : {".png", ".json", ".svg", ".link"}) {
      // Equal bytes in the JSON demand that the numbers in a.json are read back exactly; a digit
      // lost there could grow through the events of the second part.
      EXPECT_EQ(Contents(File(std::string("joined") + kind)),
                Contents(File(std::string("whole") + kind)))
          << "seed " << seed << " " << kind;
    }
    // The link is the state's: one line, the fragment of the final state.
    replay::Session whole;
    whole.Apply(events);
    // Works out the link from a session in this process, so the check does not rest on two runs of
    // the program agreeing with each other.
    EXPECT_EQ(Contents(File("whole.link")), EncodeStateLink(CaptureState(whole.viewer())) + "\n");
  }
}

TEST_F(RenderTest, TheStartStatesFirstFrameIsItsFrame) {
  Put(File("a.events"), "click Ambos\nscroll XT SB_THUMBTRACK 90\nscroll TRS SB_THUMBTRACK -60\n");
  ASSERT_EQ(Render("--events a.events --state a.json --png a.png").status, 0);
  // No --events here: the start state alone must give a one-frame GIF of its own picture, not of
  // the program's usual opening frame.
  ASSERT_EQ(Render("--start a.json --png b.png --gif b.gif").status, 0);
  EXPECT_EQ(Contents(File("a.png")), Contents(File("b.png")));
  const DecodedGif gif = DecodeGif(File("b.gif"));
  ASSERT_EQ(gif.frames.size(), 1u);
  replay::Image png;
  std::string error;
  ASSERT_TRUE(replay::ReadPng(File("a.png"), png, error)) << error;
  EXPECT_EQ(gif.frames[0].image, png);
}

struct BadStart {
  const char* name;
  // Changes the text of a good state file.
  std::function<std::string(std::string)> edit;
  std::string message;  // after "--start FILE: "

  friend void PrintTo(const BadStart& row, std::ostream* os) { *os << row.name; }
};

// Changes the first occurrence. If from is absent, the result is a short text that is not JSON, so
// a case whose edit no longer fits the file format fails on its expected message instead of
// running with an unchanged file.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return "(" + from + " not found)";
  return text.replace(at, from.size(), to);
}

// The state file without one of its top-level members.
std::string WithoutMember(std::string text, const std::string& key) {
  // Relies on the layout of the state file, where top-level members start on a new line after
  // exactly two spaces. Nested members are indented further and do not match.
  const size_t at = text.find("\n  \"" + key + "\":");
  if (at == std::string::npos) return "(" + key + " not found)";
  size_t end = text.find("\n  \"", at + 1);
  // No later member was found, so this one is the last and ends at the closing brace.
  if (end == std::string::npos) end = text.rfind("\n}");
  // Both pieces are cut just before a newline, so they join without a gap or a doubled line.
  // Taking b out of a file with members a and b leaves a comma after a's value, which JSON forbids
  // before the closing brace; the next step removes it.
  std::string result = text.substr(0, at) + text.substr(end);
  // Without the last member, the one before it becomes the last.
  if (const size_t comma = result.rfind(",\n}"); comma != std::string::npos) result.erase(comma, 1);
  return result;
}

class BadStartTest : public RenderTest, public ::testing::WithParamInterface<BadStart> {};

TEST_P(BadStartTest, IsRefusedNamingTheFieldAndWritesNothing) {
  // The edits in the table count on what these events produce: both switches at 1, XY at 100, XT
  // at 0 and cutOffset at 5. Changing the events means changing the edits.
  Put(File("a.events"), "click Ambos\nscroll XY SB_THUMBTRACK 100\nscroll TRS SB_LINEDOWN 0\n");
  ASSERT_EQ(Render("--events a.events --state good.json").status, 0);
  Put(File("bad.json"), GetParam().edit(Contents(File("good.json"))));
  // One output exists already and the other does not, so the test sees both an overwritten file
  // and a newly made one.
  Put(File("kept.png"), "kept");
  const RunResult run =
      Render("--start bad.json --events a.events --png kept.png --state new.json");
  EXPECT_EQ(run.status, 2);
  // The whole error output is compared, so nothing may follow the message.
  EXPECT_EQ(run.err, "hypercube-render: --start bad.json: " + GetParam().message + "\n");
  EXPECT_EQ(Contents(File("kept.png")), "kept");
  EXPECT_FALSE(Exists("new.json"));
}

// Every edit but those replacing the whole text starts from a good file and spoils one thing, so
// the message can name one field. The expected line and column numbers depend on the layout of the
// file, and the parser's wording is part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    StartStates, BadStartTest,
    ::testing::Values(
        BadStart{"NotJson", [](std::string) { return std::string("showProjection: 1\n"); },
                 "(the file): is not JSON: parse error at line 1, column 1: syntax error while "
                 "parsing value - invalid literal; last read: 's'"},
        BadStart{"NotAnObject", [](std::string) { return std::string("[1, 2]\n"); },
                 "(the file): is not a JSON object"},
        BadStart{"UnknownField",
                 [](std::string t) { return Replaced(t, "\"cutOffset\"", "\"cutoffset\""); },
                 "cutoffset: is not a field of the state"},
        BadStart{"MissingSwitch", [](std::string t) { return WithoutMember(t, "showSection"); },
                 "showSection: is missing"},
        BadStart{
            "SwitchTwo",
            [](std::string t) { return Replaced(t, "\"showSection\": 1", "\"showSection\": 2"); },
            "showSection: must be 0 or 1"},
        BadStart{"SwitchAsText",
                 [](std::string t) {
                   return Replaced(t, "\"showProjection\": 1", "\"showProjection\": \"1\"");
                 },
                 "showProjection: must be 0 or 1"},
        BadStart{"SwitchAsTrue",
                 [](std::string t) {
                   return Replaced(t, "\"showProjection\": 1", "\"showProjection\": true");
                 },
                 "showProjection: must be 0 or 1"},
        BadStart{"PositionFraction",
                 [](std::string t) { return Replaced(t, "\"XY\": 100", "\"XY\": 100.5"); },
                 "rotationPos.XY: is not an integer"},
        BadStart{"PositionBeyond32Bits",
                 [](std::string t) { return Replaced(t, "\"XY\": 100", "\"XY\": 2147483648"); },
                 "rotationPos.XY: is outside the 32-bit range -2147483648..2147483647"},
        BadStart{"PositionMissing",
                 [](std::string t) { return Replaced(t, "    \"XT\": 0\n", "    \"XV\": 0\n"); },
                 "rotationPos.XV: is not a rotation bar"},
        BadStart{"CutBelow32Bits",
                 [](std::string t) {
                   // One below the least 32-bit integer, as 2147483648 in the XY row is one above
                   // the greatest.
                   return Replaced(t, "\"cutOffset\": 5", "\"cutOffset\": -2147483649");
                 },
                 "cutOffset: is outside the 32-bit range -2147483648..2147483647"},
        BadStart{"NotJsonInTheMiddle",
                 [](std::string t) { return Replaced(t, "    [-200.0,", "    [-200.0"); },
                 "(the file): is not JSON: parse error at line 14, column 29: syntax error while "
                 "parsing array - unexpected number literal; expected ']'"},
        BadStart{"VertexOfThreeAxes",
                 [](std::string t) {
                   // Drops the second number of the first row that starts with 200.0, leaving
                   // three. The pattern needs a '[' before the number, so the labelled vertices,
                   // which are objects, do not match.
                   return std::regex_replace(t, std::regex("\\[200\\.0,[^,]+,"), "[200.0,",
                                             std::regex_constants::format_first_only);
                 },
                 "vertices[1]: is not an array of 4 numbers [T, X, Y, Z]"},
        BadStart{"VertexMoved",
                 [](std::string t) {
                   // The coordinate moves by 10 but the message says 7.5: the distance is measured
                   // to where a turn of the hypercube puts the corner, not to the value that stood
                   // there before.
                   return std::regex_replace(t, std::regex("\\[-200\\.0,"), "[-190.0,",
                                             std::regex_constants::format_first_only);
                 },
                 "vertices[0]: lies 7.5 units from where a turn of the hypercube puts it"},
        BadStart{"NumberBeyondDoubles",
                 [](std::string t) {
                   // The text is a well-formed JSON number, but the largest double is about
                   // 1.8e308, so reading it overflows.
                   return std::regex_replace(t, std::regex("\\[-200\\.0,"), "[-1e999,",
                                             std::regex_constants::format_first_only);
                 },
                 "(the file): is not JSON: number overflow parsing '-1e999'"},
        BadStart{"LabelledVertexDiffers",
                 [](std::string t) { return Replaced(t, "{\"T\":200.0,", "{\"T\":200.5,"); },
                 "verticesByAxis[1].T: differs from vertices[1]"},
        BadStart{"SectionDiffers",
                 [](std::string t) {
                   // The file stays valid JSON with entries of the same form; just comparing it
                   // with the section worked out from the vertices can reveal the change.
                   return Replaced(t, "\"entries\": [\n      [0,0]", "\"entries\": [\n      [0,1]");
                 },
                 "section: differs from the section of the vertices by cutOffset (it is derived "
                 "from them; leave it out to start from the other fields)"},
        BadStart{"Empty", [](std::string) { return std::string(); },
                 "(the file): is not JSON: parse error at line 1, column 1: syntax error while "
                 "parsing value - unexpected end of input; expected '[', '{', or a literal"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, DerivedFieldsMayBeLeftOut) {
  Put(File("a.events"), "click Ambos\nscroll XY SB_THUMBTRACK 100\n");
  ASSERT_EQ(Render("--events a.events --state good.json --png good.png").status, 0);
  const std::string good = Contents(File("good.json"));
  Put(File("short.json"), WithoutMember(WithoutMember(good, "section"), "verticesByAxis"));
  const RunResult run = Render("--start short.json --png short.png --state short-out.json");
  ASSERT_EQ(run.status, 0) << run.err << Contents(File("short.json"));
  EXPECT_EQ(Contents(File("short.png")), Contents(File("good.png")));
  // The written state has the two omitted members again, equal byte for byte to those taken out,
  // so they follow entirely from the fields that stayed.
  EXPECT_EQ(Contents(File("short-out.json")), good);
}

TEST_F(RenderTest, StartFileProblemsAreBadInput) {
  // One byte over the limit. The file is all spaces and so not JSON either, yet the expected
  // message speaks of the length. That message spells out 1048576, so a new limit needs a new text
  // here.
  Put(File("big.json"), std::string(replay::kMaxStateFileSize + 1, ' '));
  ::mkdir(File("folder").c_str(), 0755);
  // A folder can be opened for reading on Linux and fails at the first read, hence "cannot read"
  // there and "cannot open" for the missing file. The last row fails because two inputs cannot
  // share one stream.
  struct Row {
    const char* arguments;
    const char* message;
  } rows[] = {
      {"--start missing.json --png out.png",
       "--start missing.json: cannot open: No such file or directory"},
      {"--start folder --png out.png", "--start folder: cannot read: Is a directory"},
      {"--start big.json --png out.png",
       "--start big.json: longer than 1048576 bytes; no state file is so long"},
      {"--start - --events - --png out.png", "--start and --events cannot both be standard input"},
  };
  for (const Row& row : rows) {
    const RunResult run = Render(row.arguments);
    EXPECT_EQ(run.status, 2) << row.arguments;
    // The system's own error texts are part of the comparison, which works because Render fixes
    // the locale.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              std::string("hypercube-render: ") + row.message);
    EXPECT_FALSE(Exists("out.png")) << row.arguments;
  }
}

TEST_F(RenderTest, TheStartStateIsNeverAnOutput) {
  // Without events or a start state, the program writes its opening state, which gives the file to
  // protect.
  ASSERT_EQ(Render("--state s.json").status, 0);
  const std::string before = Contents(File("s.json"));
  // /dev/null serves as an empty event stream. The names match, so the run must end with 2 and
  // leave s.json as it was.
  const RunResult run = Render("--start s.json --events /dev/null --state s.json");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--state \"s.json\" is the start state (--start \"s.json\")"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Contents(File("s.json")), before);
}

}  // namespace
