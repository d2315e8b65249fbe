// hypercube-render run as a program: its outputs, its exit statuses, and that
// bad input or a failed write leaves every output file as it was.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/tool/scratch.h"
#include "tools/replay/replay.h"
#include "viewer/bars.h"
#include "viewer/buttons.h"
#include "viewer/control_ids.h"
#include "viewer/controls.h"

namespace {

using tooltest::Contents;
using tooltest::Put;

// The usage under the default locale that Shell sets, compared byte for byte, line breaks and
// column alignment included. kEnglishUsage below holds the same text for the language tests, so a
// change to the program's usage has to be made in both, and in kSpanishUsage too.
constexpr const char* kUsage =
    "Usage: hypercube-render [--start STATE] [--events FILE] [--png FILE] [--state FILE]\n"
    "                        [--svg FILE] [--gif FILE [--delay CS]] [--link FILE]\n";

// stat follows symbolic links, so a link whose target is absent counts as not existing. A path
// that cannot be looked up for some other reason gives false as well.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// What one run left behind. `status` is the shell's exit status, 0 to 255, and stays -1 when that
// shell did not end normally. A program killed by a signal inside the script shows as a status
// above 128, because the script's shell reports it that way.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Googletest builds a new fixture object for each test, so every test starts with a scratch folder
// of its own. Names that begin with "run." belong to the harness: Names() leaves them out, so a
// file that a test calls run.something escapes its check of what the folder holds.
class CliTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return scratch_.File(name); }

  // The folder's names but the run's own files.
  std::vector<std::string> Names() const { return scratch_.Names("run."); }

  // Runs the program with `arguments` (already quoted for the shell) and
  // `input` on its standard input, in the folder.
  RunResult Render(const std::string& arguments, const std::string& input = "") {
    // Written even when the input is empty: the script redirects from run.in, and the shell would
    // refuse to start the program if the file were not there. It also replaces what an earlier
    // Render in the same test put there.
    Put(File("run.in"), input);
    // The redirection inside the script overrides the </dev/null that Shell gives the script as a
    // whole. A script passed to Shell without one of its own therefore reads end of file at once
    // instead of waiting on the tester's terminal.
    return Shell("\"$RENDER\" " + arguments + " <run.in\n");
  }

  // Runs a shell script in the folder, the programs' paths in $RENDER and
  // $BATCH, under
  // the locale settings `locale` (by default English, whatever the user's
  // own); its outputs are caught in files.
  RunResult Shell(const std::string& script,
                  const std::string& locale = "LANGUAGE= LANG= LC_ALL=C.UTF-8") {
    // The script goes through a file, so its own quotes, dollars and newlines reach the shell
    // unchanged and need no second layer of quoting in the command line below.
    Put(File("run.sh"), script);
    // The cd comes first because run.sh, run.out and run.err are relative names, and the && keeps
    // anything from running elsewhere if it fails. The assignments stand directly before `sh`, so
    // they reach that shell and what it starts and nothing else. The folder and program paths sit
    // in single quotes and so must not contain one.
    const std::string command = "cd '" + folder_ + "' && " + locale + " RENDER='" +
                                std::string(HYPERCUBE_RENDER) + "' BATCH='" +
                                std::string(HYPERCUBE_RENDER_BATCH) + "' sh run.sh </dev/null >run.out 2>run.err";
    const int raw = std::system(command.c_str());
    RunResult run;
    // system() returns a wait status, not an exit status: on Linux an exit with 2 arrives as
    // 0x0200, which WEXITSTATUS turns back into 2. If system() itself fails with -1, WIFEXITED is
    // false and the result is -1 too.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Contents(File("run.out"));
    run.err = Contents(File("run.err"));
    return run;
  }

  // For arguments given by full path. The program repeats a file name in its messages as it was
  // given, so a test that passes Quoted(name) expects File(name) in the message, while a test that
  // passes a bare name expects the bare name.
  std::string Quoted(const std::string& name) const { return "'" + File(name) + "'"; }

  tooltest::ScratchFolder scratch_{"hypercube-render-"};
  // Must stay below scratch_: members are initialised in the order of their declaration, and this
  // one reads scratch_.path().
  const std::string folder_ = scratch_.path();
};

// The expected picture and state are not stored anywhere. The test plays the same events through
// replay::Session in its own process and compares, so a deliberate change to the drawing needs no
// new reference files, and an unintended one that affects both sides is not what this test
// detects.
TEST_F(CliTest, WritesTheFrameAndTheStateOfTheReplay) {
  const std::string events =
      "# section on, a turn in ZT, then back to the projection alone\n"
      "click 1009\n"
      "scroll 1004 SB_THUMBTRACK 40\n"
      "scroll 1008 SB_LINEDOWN 0\n"
      "click 1007\n";
  // The text starts with a '#' line, which goes to the program and to ParseEvents alike; both have
  // to skip it for the results to agree.
  Put(File("turn.events"), events);
  const RunResult run = Render("--events " + Quoted("turn.events") + " --png " +
                               Quoted("frame.png") + " --state " + Quoted("state.json"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  replay::Session session;
  session.Apply(replay::ParseEvents(events, "turn.events").events);
  replay::Image frame;
  std::string error;
  // The PNG is decoded and compared as an image rather than byte for byte, so the check does not
  // depend on how the file was compressed.
  ASSERT_TRUE(replay::ReadPng(File("frame.png"), frame, error)) << error;
  EXPECT_EQ(frame, session.Frame());
  EXPECT_EQ(Contents(File("state.json")), replay::StateToJson(session.viewer()));
  // Comparing the whole list shows more than that the outputs exist: a temporary file left in the
  // folder would appear here as an extra name. The expected names are written in alphabetical
  // order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"frame.png", "state.json", "turn.events"}));
}

TEST_F(CliTest, WithoutEventsRendersTheFirstFrame) {
  const RunResult run = Render("--png " + Quoted("first.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  replay::Image frame;
  std::string error;
  ASSERT_TRUE(replay::ReadPng(File("first.png"), frame, error)) << error;
  // No Apply here: a run without --events has to show what a newly made session shows.
  const replay::Session session;
  EXPECT_EQ(frame, session.Frame());
}

TEST_F(CliTest, DashIsStandardInputAndOutput) {
  // The ids and the scroll code are given as plain numbers here, while other tests spell the code
  // as SB_LINEDOWN or SB_THUMBTRACK. The session below is fed event objects directly, bypassing
  // ParseEvents, so the test also ties 1010 to IDC_INICIALIZAR and 1008 to IDC_TRS.
  const RunResult run = Render("--events - --state -", "click 1010\nscroll 1008 4 120\n");
  ASSERT_EQ(run.status, 0) << run.err;
  replay::Session session;
  session.Apply(std::vector<replay::Event>{replay::ClickEvent{IDC_INICIALIZAR},
                                           replay::ScrollEvent{IDC_TRS, 4, 120}});
  EXPECT_EQ(run.out, replay::StateToJson(session.viewer()));

  const RunResult png = Render("--events - --png -", "paint\n");
  ASSERT_EQ(png.status, 0) << png.err;
  replay::Image frame;
  std::string error;
  // The picture is taken from the captured standard output, so a stray message written there would
  // spoil the PNG and make the decoding fail.
  ASSERT_TRUE(
      replay::DecodePng(std::vector<unsigned char>(png.out.begin(), png.out.end()), frame, error))
      << error;
  // A lone `paint` leaves the picture as a new session has it, so no event needs to be applied on
  // this side.
  EXPECT_EQ(frame, replay::Session().Frame());
}

TEST_F(CliTest, BadEventsNameFileAndLineAndTouchNoOutput) {
  Put(File("bad.events"), "click 1009\n\nscroll 1003 SB_LINEDOWN 2147483648\npaint\n");
  Put(File("old.png"), "old picture");
  Put(File("old.json"), "old state");
  const RunResult run = Render("--events " + Quoted("bad.events") + " --png " + Quoted("old.png") +
                               " --state " + Quoted("old.json"));
  // Status 2 stands for bad input or a bad command line; a failure to write an output gives 1, as
  // the tests further down expect.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "hypercube-render: " + File("bad.events") +
                         ":3: scroll POS \"2147483648\" is outside the 32-bit range "
                         "-2147483648..2147483647\n");
  EXPECT_EQ(Contents(File("old.png")), "old picture");
  EXPECT_EQ(Contents(File("old.json")), "old state");
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad.events", "old.json", "old.png"}));
}

TEST_F(CliTest, BadEventsCreateNoOutput) {
  const RunResult run = Render(
      "--events - --png " + Quoted("new.png") + " --state " + Quoted("new.json"), "click 1011\n");
  EXPECT_EQ(run.status, 2);
  // "\xc3\xb3" is the UTF-8 form of ó. The escape ends where it should because the next letter, n,
  // is not a hexadecimal digit; a letter from a to f there would be taken into the escape.
  EXPECT_EQ(run.err,
            "hypercube-render: standard input:1: click ID 1011 is not a viewer button "
            "(1002 Proyecci\xc3\xb3n, 1007 Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)\n");
  EXPECT_FALSE(Exists(File("new.png")));
  EXPECT_FALSE(Exists(File("new.json")));
}

TEST_F(CliTest, AMissingEventsFileIsBadInput) {
  const RunResult run =
      Render("--events " + Quoted("absent.events") + " --png " + Quoted("new.png"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "hypercube-render: " + File("absent.events") +
                         ": cannot open: No such file or directory\n");
  EXPECT_FALSE(Exists(File("new.png")));
}

TEST_F(CliTest, AnOutputThatCannotBeWrittenExitsWithOne) {
  // A directory that bears the output's name cannot be replaced by a file, not even by root, so
  // this case fails the same way for whoever runs the tests.
  ASSERT_EQ(::mkdir(File("folder.png").c_str(), 0755), 0);
  const RunResult inTheWay = Render("--png " + Quoted("folder.png"));
  EXPECT_EQ(inTheWay.status, 1);
  // rfind with start position 0 can match nowhere but at the beginning, so a result of 0 means
  // "starts with". Here the system's reason after the colon is left open and is printed on
  // failure.
  EXPECT_EQ(
      inTheWay.err.rfind("hypercube-render: cannot write \"" + File("folder.png") + "\": ", 0), 0u)
      << inTheWay.err;

  const RunResult noFolder = Render("--state " + Quoted("absent/state.json"));
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_EQ(noFolder.err, "hypercube-render: cannot write \"" + File("absent/state.json") +
                              "\": No such file or directory\n");
  // The run must not create the missing folder "absent" to make room for its output.
  EXPECT_EQ(Names(), std::vector<std::string>{"folder.png"});
}

// One refused command line. `name` becomes part of the test's name, so it has to be unique in the
// table and made of letters, digits or underscores.
struct UsageCase {
  const char* name;
  const char* arguments;
  const char* names;  // what the first line of standard error must name

  // Googletest finds this by argument-dependent lookup when it describes a parameter. Without it
  // the report would show the struct as raw bytes, pointers included.
  friend void PrintTo(const UsageCase& row, std::ostream* os) { *os << row.name; }
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, IsRefusedWithTheUsage) {
  Put(File("kept.png"), "kept");
  const RunResult run = Render(GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  const std::string usage = kUsage;
  // Strictly greater, for two reasons: there must be a message in front of the usage, and the
  // subtraction on the next line must not wrap round, as it would on unsigned sizes if standard
  // error were shorter than the usage.
  ASSERT_GT(run.err.size(), usage.size()) << run.err;
  // Standard error is split by length: what precedes the last usage.size() bytes is the message,
  // and the rest must equal the usage exactly. The row's text is then looked for in the message
  // alone, since a word such as "--png" occurs in the usage anyway.
  const std::string first = run.err.substr(0, run.err.size() - usage.size());
  EXPECT_EQ(first.rfind("hypercube-render: ", 0), 0u) << run.err;
  EXPECT_NE(first.find(GetParam().names), std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(first.size()), usage);
  EXPECT_EQ(run.out, "");
  // Several rows name kept.png as an output, so its unchanged text shows that the refusal came
  // before the writing.
  EXPECT_EQ(Contents(File("kept.png")), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"kept.png"});
}

// The file arguments point into the test's folder through its working
// directory, so that a wrongly accepted command line would leave files there.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CliUsageTest,
    ::testing::Values(UsageCase{"UnknownOption", "--frame kept.png", "--frame"},
                      UsageCase{"StrayArgument", "events.txt", "events.txt"},
                      UsageCase{"OptionWithoutFile", "--png", "--png"},
                      UsageCase{"RepeatedOption", "--png kept.png --png other.png", "--png"},
                      UsageCase{"EmptyFile", "--png kept.png --state ''", "must not be empty"},
                      UsageCase{"BothOutputsToStandardOutput", "--png - --state -",
                                "--png and --state cannot both be standard output"},
                      UsageCase{"NoArguments", "", "nothing to do"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, HelpPrintsTheUsage) {
  // Help that was asked for goes to standard output with status 0, unlike the usage after a
  // mistake, which goes to standard error with status 2.
  const RunResult run = Render("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind(kUsage, 0), 0u) << run.out;
  for (const char* word : {"--start", "--events", "--png", "--state", "--svg", "--gif", "--delay",
                           "--link", "scroll BAR CODE POS", "click BUTTON", "paint"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

// ---- The user's language ----------------------------------------------------

struct LanguageCase {
  const char* name;
  const char* locale;     // the environment's settings
  const char* arguments;  // in the folder, which holds moves.events and kept.png
  const char* input;
  const char* err;        // standard error, whole but for the usage
  // Where this is true, the expected text is `err` followed by kSpanishUsage or kEnglishUsage.
  // Errors in the content of an input, such as an unknown event, come without the usage; errors in
  // the command line come with it.
  bool usage;             // standard error ends in the usage, in the row's language
  int status;

  friend void PrintTo(const LanguageCase& row, std::ostream* os) { *os << row.name; }
};

class LanguageTest : public CliTest, public ::testing::WithParamInterface<LanguageCase> {};

constexpr const char* kSpanishUsage =
    "Uso: hypercube-render [--start ESTADO] [--events FICHERO] [--png FICHERO]\n"
    "                      [--state FICHERO] [--svg FICHERO]\n"
    "                      [--gif FICHERO [--delay CS]] [--link FICHERO]\n";
constexpr const char* kEnglishUsage =
    "Usage: hypercube-render [--start STATE] [--events FILE] [--png FILE] [--state FILE]\n"
    "                        [--svg FILE] [--gif FILE [--delay CS]] [--link FILE]\n";

TEST_P(LanguageTest, MessagesAreInTheLocalesLanguage) {
  Put(File("kept.png"), "kept");
  // This test calls Shell directly, because Render has no way to pass a locale, and so it has to
  // write run.in itself before the script reads it.
  Put(File("run.in"), GetParam().input);
  const RunResult run =
      Shell("\"$RENDER\" " + std::string(GetParam().arguments) + " <run.in\n", GetParam().locale);
  // The language is derived from the row's locale settings: "es_ES" is found whether it stands in
  // LC_ALL or in LANG. The rows for French and for an unknown locale do not contain it and so
  // expect the English usage.
  const bool spanish = std::string(GetParam().locale).find("es_ES") != std::string::npos;
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.err, std::string(GetParam().err) +
                         (GetParam().usage ? (spanish ? kSpanishUsage : kEnglishUsage) : ""));
  EXPECT_EQ(Contents(File("kept.png")), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"kept.png"});
}

// The rows empty LANGUAGE because gettext lets it outrank the locale, and a value from the
// tester's environment would otherwise decide the language. SpanishFromLang empties LC_ALL as
// well, since LC_ALL outranks LANG. In SpanishStartState the input has showProjection 2, yet the
// message expected is that showSection is missing: the absent field is reported ahead of the value
// out of range.
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageTest,
    ::testing::Values(
        LanguageCase{"SpanishBadEvent", "LANGUAGE= LC_ALL=es_ES.UTF-8", "--events - --png x.png",
                     "paint\nwobble\n",
                     "hypercube-render: entrada estándar:2: suceso desconocido \"wobble\" (se "
                     "esperaba scroll, click o paint)\n",
                     false, 2},
        LanguageCase{"EnglishBadEvent", "LANGUAGE= LC_ALL=C.UTF-8", "--events - --png x.png",
                     "paint\nwobble\n",
                     "hypercube-render: standard input:2: unknown event \"wobble\" (expected "
                     "scroll, click or paint)\n",
                     false, 2},
        LanguageCase{"SpanishFromLang", "LANGUAGE= LC_ALL= LANG=es_ES.UTF-8",
                     "--events - --png x.png", "scroll 1003 SB_LINEDOWN 2147483648\n",
                     "hypercube-render: entrada estándar:1: scroll POS \"2147483648\" está fuera "
                     "del intervalo de 32 bits -2147483648..2147483647\n",
                     false, 2},
        LanguageCase{"SpanishNotAButton", "LANGUAGE= LC_ALL=es_ES.UTF-8", "--events - --png x.png",
                     "click 1011\n",
                     "hypercube-render: entrada estándar:1: click ID 1011 no es un botón del visor "
                     "(1002 Proyección, 1007 Sección, 1009 Ambos o 1010 Inicializar)\n",
                     false, 2},
        LanguageCase{"SpanishStartState", "LANGUAGE= LC_ALL=es_ES.UTF-8",
                     "--start - --png x.png", "{\"showProjection\": 2}\n",
                     "hypercube-render: --start entrada estándar: showSection: falta\n",
                     false, 2},
        LanguageCase{"SpanishNothingToDo", "LANGUAGE= LC_ALL=es_ES.UTF-8", "", "",
                     "hypercube-render: nada que hacer; indique --png, --state, --svg, --gif o "
                     "--link, y --events (--help dice más)\n",
                     true, 2},
        LanguageCase{"SpanishOptionWithoutFile", "LANGUAGE= LC_ALL=es_ES.UTF-8", "--png", "",
                     "hypercube-render: --png necesita un FICHERO\n", true, 2},
        LanguageCase{"SpanishStrayArgument", "LANGUAGE= LC_ALL=es_ES.UTF-8", "stray", "",
                     "hypercube-render: argumento inesperado: stray\n", true, 2},
        LanguageCase{"SpanishSameFile", "LANGUAGE= LC_ALL=es_ES.UTF-8",
                     "--png kept.png --state ./kept.png", "",
                     "hypercube-render: --png \"kept.png\" y --state \"./kept.png\" son el mismo "
                     "fichero\n",
                     true, 2},
        LanguageCase{"SpanishEmptyName", "LANGUAGE= LC_ALL=es_ES.UTF-8", "--png ''", "",
                     "hypercube-render: un FICHERO no puede estar vacío\n", true, 2},
        // No catalogue for French, and no such locale at all: English.
        LanguageCase{"FrenchIsEnglish", "LANGUAGE= LC_ALL=fr_FR.UTF-8", "--events - --png x.png",
                     "wobble\n",
                     "hypercube-render: standard input:1: unknown event \"wobble\" (expected "
                     "scroll, click or paint)\n",
                     false, 2},
        LanguageCase{"UnknownLocaleIsEnglish", "LANGUAGE= LC_ALL=xx_XX.UTF-8", "--png", "",
                     "hypercube-render: --png needs a FILE\n", true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Each kind of message the two programs print, in Spanish under a Spanish
// locale and in English under C, naming the field, the option or the line.
struct TwoLanguagesCase {
  const char* name;
  // Shell adds " <run.in" at the end of this text, so the input goes to the last command in it. In
  // a row of the form `printf ... && "$BATCH" ...` that is the batch tool, which then reads its
  // list through /dev/stdin.
  std::string command;  // a shell command in the folder, which holds kept.png
  std::string input;
  std::string spanish;  // standard error, whole
  std::string english;
  int status;

  friend void PrintTo(const TwoLanguagesCase& row, std::ostream* os) { *os << row.name; }
};

class TwoLanguagesTest : public CliTest, public ::testing::WithParamInterface<TwoLanguagesCase> {};

TEST_P(TwoLanguagesTest, EachMessageIsSaidInTheLocalesLanguage) {
  Put(File("kept.png"), "kept");
  Put(File("run.in"), GetParam().input);
  // The row is run twice in the same folder, Spanish first. run.in is written once, before the
  // loop, because the script opens it anew in each run and so reads it from the start both times.
  for (const auto& [locale, said] :
       {std::pair{"LANGUAGE=es LC_ALL=es_ES.UTF-8", GetParam().spanish},
        std::pair{"LANGUAGE= LANG= LC_ALL=C", GetParam().english}}) {
    const RunResult run = Shell(GetParam().command + " <run.in\n", locale);
    EXPECT_EQ(run.status, GetParam().status) << locale;
    EXPECT_EQ(run.err, said) << locale;
    EXPECT_EQ(Contents(File("kept.png")), "kept");
    // Besides x.png, this rules out the batch tool's output folder "out": a refused list must not
    // leave even an empty folder. The file run.bad.events that one row creates does not show here
    // because of its "run." prefix.
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.png"});
  }
}

// The opening state with one vertex moved off the turned hypercube.
std::string StateWithAVertexMoved() {
  // The ordered type keeps the keys in the order in which StateToJson wrote them; plain
  // nlohmann::json would sort them.
  nlohmann::ordered_json state = nlohmann::ordered_json::parse(
      replay::StateToJson(replay::Session().viewer()));
  // The coordinate moves by 2, but the expected message says 1.5: the distance reported is to
  // where a turn of the hypercube would put the vertex, not to the place it had before.
  state["vertices"][5][2] = state["vertices"][5][2].get<double>() + 2.0;
  // These two keys are dropped so that the moved vertex is what is wrong with the state. The
  // message that the table expects shows that a state without them is still read as far as the
  // check of the vertices.
  state.erase("verticesByAxis");
  state.erase("section");
  return state.dump();
}

// The batch tool's usage is one line. Run without arguments it prints this line alone, with no
// message before it, while an empty output folder gives a message first.
const std::string kBatchUsageEs = "Uso: hypercube-render-batch LISTA CARPETA_DE_SALIDA\n";
const std::string kBatchUsageEn = "Usage: hypercube-render-batch LIST OUTPUT_FOLDER\n";
// A program's name is not translated, so these two prefixes serve the English column of the table
// as well as the Spanish one.
const std::string kRenderEs = "hypercube-render: ";
const std::string kBatchEs = "hypercube-render-batch: ";

INSTANTIATE_TEST_SUITE_P(
    Messages, TwoLanguagesTest,
    ::testing::Values(
        // The viewer's own checks of a state, and the state file's.
        TwoLanguagesCase{"StateVertexOffTheHypercube", "\"$RENDER\" --start - --png x.png",
                         StateWithAVertexMoved(),
                         kRenderEs + "--start entrada estándar: vertices[5]: está a 1.5 unidades "
                                     "de donde lo pone un giro del hipercubo\n",
                         kRenderEs + "--start standard input: vertices[5]: lies 1.5 units from "
                                     "where a turn of the hypercube puts it\n",
                         2},
        TwoLanguagesCase{"StateSwitchOutOfRange", "\"$RENDER\" --start - --png x.png",
                         "{\"showProjection\": 1, \"showSection\": 3, \"rotationPos\": {}, "
                         "\"cutOffset\": 0, \"vertices\": []}",
                         kRenderEs + "--start entrada estándar: showSection: debe ser 0 o 1\n",
                         kRenderEs + "--start standard input: showSection: must be 0 or 1\n", 2},
        TwoLanguagesCase{"StateWholeFile", "\"$RENDER\" --start - --png x.png", "[1, 2]",
                         kRenderEs + "--start entrada estándar: (el fichero): no es un objeto "
                                     "JSON\n",
                         kRenderEs + "--start standard input: (the file): is not a JSON object\n",
                         2},
        TwoLanguagesCase{"StateRotationBar", "\"$RENDER\" --start - --png x.png",
                         "{\"showProjection\": 1, \"showSection\": 0, \"rotationPos\": "
                         "{\"TRS\": 0}, \"cutOffset\": 0, \"vertices\": []}",
                         kRenderEs + "--start entrada estándar: rotationPos.TRS: no es una barra "
                                     "de giro\n",
                         kRenderEs + "--start standard input: rotationPos.TRS: is not a rotation "
                                     "bar\n",
                         2},
        // A line of the batch tool's list.
        TwoLanguagesCase{"BatchTwoEntriesOneOutputName", "\"$BATCH\" /dev/stdin out",
                         "a.events\n\nsub/a.events\n",
                         kBatchEs + "/dev/stdin:3: \"sub/a.events\" da las salidas \"a.*\", como "
                                    "la línea 1\n",
                         kBatchEs + "/dev/stdin:3: \"sub/a.events\" gives the outputs \"a.*\", as "
                                    "line 1 does\n",
                         2},
        TwoLanguagesCase{"BatchLineTooLong", "\"$BATCH\" /dev/stdin out",
                         "a.events\n" + std::string(5000, 'x') + "\n",
                         kBatchEs + "/dev/stdin:2: la línea tiene más de 4096 bytes; ningún "
                                    "nombre de fichero de sucesos es tan largo\n",
                         kBatchEs + "/dev/stdin:2: the line is longer than 4096 bytes; no events "
                                    "file's name is so long\n",
                         2},
        TwoLanguagesCase{"BatchEntryNamesNoFile", "\"$BATCH\" /dev/stdin out", "sub/\n",
                         kBatchEs + "/dev/stdin:1: \"sub/\" no nombra ningún fichero\n",
                         kBatchEs + "/dev/stdin:1: \"sub/\" names no file\n", 2},
        TwoLanguagesCase{"BatchBadEventInAnEntry",
                         "printf 'paint\\nwobble\\n' >run.bad.events && \"$BATCH\" /dev/stdin out",
                         "run.bad.events\n",
                         kBatchEs + "/dev/stdin:1: run.bad.events:2: suceso desconocido "
                                    "\"wobble\" (se esperaba scroll, click o paint)\n",
                         kBatchEs + "/dev/stdin:1: run.bad.events:2: unknown event \"wobble\" "
                                    "(expected scroll, click or paint)\n",
                         2},
        TwoLanguagesCase{"BatchEmptyFolder", "\"$BATCH\" /dev/stdin ''", "a.events\n",
                         kBatchEs + "CARPETA_DE_SALIDA no puede estar vacía\n" + kBatchUsageEs,
                         kBatchEs + "OUTPUT_FOLDER must not be empty\n" + kBatchUsageEn, 2},
        TwoLanguagesCase{"BatchWithoutArguments", "\"$BATCH\"", "", kBatchUsageEs, kBatchUsageEn,
                         2},
        // The command line, as CLI11 finds it wrong.
        TwoLanguagesCase{"UnknownOption", "\"$RENDER\" --pgn=x.png", "",
                         kRenderEs + "opción desconocida: --pgn\n" + kSpanishUsage,
                         kRenderEs + "unknown option: --pgn\n" + kEnglishUsage, 2},
        TwoLanguagesCase{"UnknownShortOption", "\"$RENDER\" --png x.png -q", "",
                         kRenderEs + "opción desconocida: -q\n" + kSpanishUsage,
                         kRenderEs + "unknown option: -q\n" + kEnglishUsage, 2},
        TwoLanguagesCase{"ExtraArguments", "\"$RENDER\" --png x.png first second", "",
                         kRenderEs + "argumentos inesperados: first second\n" + kSpanishUsage,
                         kRenderEs + "unexpected arguments: first second\n" + kEnglishUsage, 2},
        TwoLanguagesCase{"StartWithoutState", "\"$RENDER\" --png x.png --start", "",
                         kRenderEs + "--start necesita un ESTADO\n" + kSpanishUsage,
                         kRenderEs + "--start needs a STATE\n" + kEnglishUsage, 2},
        TwoLanguagesCase{"DelayWithoutNumber", "\"$RENDER\" --gif x.gif --delay", "",
                         kRenderEs + "--delay necesita un número CS\n" + kSpanishUsage,
                         kRenderEs + "--delay needs a number CS\n" + kEnglishUsage, 2},
        TwoLanguagesCase{"DelayNotANumber", "\"$RENDER\" --gif x.gif --delay 4cs", "",
                         kRenderEs + "--delay \"4cs\" no es un entero\n" + kSpanishUsage,
                         kRenderEs + "--delay \"4cs\" is not an integer\n" + kEnglishUsage, 2},
        TwoLanguagesCase{"DelayBeyondAnyInt", "\"$RENDER\" --gif x.gif --delay 99999999999", "",
                         kRenderEs + "--delay 99999999999 está fuera de 1..65535\n" + kSpanishUsage,
                         kRenderEs + "--delay 99999999999 is outside 1..65535\n" + kEnglishUsage,
                         2},
        TwoLanguagesCase{"OptionTwice", "\"$RENDER\" --png x.png --png y.png", "",
                         kRenderEs + "--png se indica más de una vez\n" + kSpanishUsage,
                         kRenderEs + "--png is given more than once\n" + kEnglishUsage, 2},
        TwoLanguagesCase{"BothFromStandardInput", "\"$RENDER\" --start - --events - --png x.png",
                         "",
                         kRenderEs + "--start y --events no pueden ser ambos la entrada "
                                     "estándar\n" + kSpanishUsage,
                         kRenderEs + "--start and --events cannot both be standard input\n" +
                             kEnglishUsage,
                         2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, HelpIsInTheLocalesLanguageAndKeepsTheEventWords) {
  const RunResult spanish = Shell("\"$RENDER\" --help\n", "LANGUAGE= LC_ALL=es_ES.UTF-8");
  EXPECT_EQ(spanish.status, 0);
  EXPECT_EQ(spanish.out.rfind(kSpanishUsage, 0), 0u) << spanish.out;
  // The list mixes translated text with words that must stay as they are: BAR, CODE, POS, BUTTON,
  // SB_THUMBTRACK and paint belong to the events file's own language or to Windows, and a user has
  // to type the event words the same way under any locale.
  for (const char* words :
       {"Opciones:", "muestra esta ayuda y termina", "--events FICHERO", "Fichero de sucesos",
        "scroll BAR CODE POS", "SB_THUMBTRACK", "WM_VSCROLL", "BN_CLICKED", "click BUTTON",
        "Ambos", "1009", "gira el hipercubo en el plano XY", "paint", "Estado de salida"}) {
    EXPECT_NE(spanish.out.find(words), std::string::npos) << words << "\n" << spanish.out;
  }
  const RunResult english = Shell("\"$RENDER\" --help\n");
  EXPECT_EQ(english.out.rfind(kEnglishUsage, 0), 0u) << english.out;
  EXPECT_NE(english.out.find("Exit status"), std::string::npos) << english.out;
  // FICHERO is the Spanish placeholder for FILE; finding it here would mean that a Spanish text
  // had reached the English help.
  EXPECT_EQ(english.out.find("FICHERO"), std::string::npos) << english.out;
}

// Only the messages follow the locale: the state's numbers keep their
// points under a locale that writes decimal commas.
TEST_F(CliTest, TheOutputsDoNotDependOnTheLocale) {
  Put(File("turn.events"), "scroll 1004 SB_THUMBTRACK 40\nclick 1009\n");
  const RunResult english = Shell("\"$RENDER\" --events turn.events --state -\n");
  const RunResult spanish =
      Shell("\"$RENDER\" --events turn.events --state -\n", "LANGUAGE= LC_ALL=es_ES.UTF-8");
  ASSERT_EQ(english.status, 0) << english.err;
  ASSERT_EQ(spanish.status, 0) << spanish.err;
  // Makes the comparison below worth something: without a decimal point somewhere in the state,
  // the two runs could agree although the locale did change the way fractions are written.
  EXPECT_NE(english.out.find("."), std::string::npos);
  EXPECT_EQ(spanish.out, english.out);
}

// --help, the README and the manual page name every bar and button of the
// viewer's tables with its id, on one line.
TEST_F(CliTest, EveryNameIsListedWithItsId) {
  const RunResult help = Render("--help");
  ASSERT_EQ(help.status, 0);
  const std::string source = HYPERCUBE_SOURCE_DIR;
  const std::vector<std::pair<std::string, std::string>> documents = {
      {"--help", help.out},
      {"README.md", Contents(source + "/README.md")},
      {"hypercube-render.1", Contents(source + "/packaging/man/hypercube-render.1.in")}};
  // The names come from the viewer's own tables, so a bar or button added there makes this test
  // fail until the help, the README and the manual page all list it.
  std::vector<std::pair<std::string, int>> names;
  for (const BarRow& bar : kBars) names.emplace_back(bar.label, bar.id);
  for (const ButtonRow& button : kButtons) names.emplace_back(button.caption, button.id);
  for (const auto& [document, text] : documents) {
    // An empty document ends the test here with one clear failure instead of one for each name.
    ASSERT_FALSE(text.empty()) << document;
    // The name goes into the regular expression as it stands, so labels and captions must not
    // contain characters that are special there. The guards at both ends stop partial matches:
    // 1004 is not found inside 10040, nor a short label at the end of a longer word.
    for (const auto& [name, id] : names) {
      // The name, then on the same line only punctuation and spaces, then the id.
      const std::regex listed("(^|[^A-Za-z])" + name + "[^A-Za-z0-9\\n]*" + std::to_string(id) +
                              "([^0-9]|$)");
      bool found = false;
      // Goes through the text one line at a time, from just after one newline to the next, so that
      // a name and an id on different lines do not count as listed together.
      for (size_t at = 0; at < text.size() && !found; at = text.find('\n', at) + 1) {
        const size_t end = text.find('\n', at);
        found = std::regex_search(text.substr(at, end - at), listed);
        // The last line may lack a newline. `end` is then npos, which substr above takes as "to
        // the end of the text"; without this break the step would compute npos + 1, which is 0,
        // and the search would start over from the top without end.
        if (end == std::string::npos) break;
      }
      EXPECT_TRUE(found) << document << " does not list " << name << " " << id;
    }
  }
}

// ---- Files that are one file ----------------------------------------------

struct SameFileCase {
  const char* name;
  const char* arguments;
  const char* says;  // the part of the message that names the clash

  friend void PrintTo(const SameFileCase& row, std::ostream* os) { *os << row.name; }
};

class SameFileTest : public CliTest, public ::testing::WithParamInterface<SameFileCase> {
 protected:
  // Gives kept.png two more names: link.png, a symbolic link, and hard.png, a second directory
  // entry for the same file. The folder "sub" has to exist for paths such as sub/../same.out to
  // resolve.
  void SetUp() override {
    CliTest::SetUp();
    Put(File("kept.png"), "kept");
    Put(File("moves.events"), "paint\n");
    ASSERT_EQ(::symlink("kept.png", File("link.png").c_str()), 0);
    ASSERT_EQ(::link(File("kept.png").c_str(), File("hard.png").c_str()), 0);
    ASSERT_EQ(::mkdir(File("sub").c_str(), 0755), 0);
  }
};

// Refused before anything is read or written: every file stays as it was and
// no new one appears.
TEST_P(SameFileTest, IsRefusedBeforeAnythingIsWritten) {
  // The input matters to the rows with --events -; it is a valid event, so the clash of files is
  // the one thing left to refuse.
  const RunResult run = Render(GetParam().arguments, "paint\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("hypercube-render: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Usage: hypercube-render"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Contents(File("kept.png")), "kept");
  EXPECT_EQ(Contents(File("moves.events")), "paint\n");
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"hard.png", "kept.png", "link.png", "moves.events", "sub"}));
}

// In the rows with new files there is nothing on disk to compare, so the clash must be found from
// the folder and name that the paths lead to. For existing files the names may differ entirely, as
// with the hard links. Two rows rest on the harness: Shell sends standard output to run.out, so
// "-" and run.out are one file, and Render feeds standard input from run.in.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, SameFileTest,
    ::testing::Values(
        SameFileCase{"OneNewFileTwice", "--png same.out --state same.out", "are the same file"},
        SameFileCase{"OneNewFileTwoSpellings", "--png same.out --state sub/../same.out",
                     "are the same file"},
        SameFileCase{"ThroughALinkToANewFile", "--png sub/new.png --state ./sub//new.png",
                     "are the same file"},
        SameFileCase{"AnExistingFileTwice", "--png kept.png --state ./kept.png",
                     "--png \"kept.png\" and --state \"./kept.png\" are the same file"},
        SameFileCase{"ASymbolicLinkAndItsTarget", "--png link.png --state kept.png",
                     "are the same file"},
        SameFileCase{"TwoHardLinks", "--png hard.png --state kept.png", "are the same file"},
        SameFileCase{"StandardOutputIsTheOtherOutput", "--png - --state run.out",
                     "--png - and --state \"run.out\" are the same file"},
        SameFileCase{"TheEventsFileAsOutput", "--events moves.events --state moves.events",
                     "--state \"moves.events\" is the events file (--events \"moves.events\")"},
        SameFileCase{"TheEventsFileUnderAnotherName",
                     "--events moves.events --png ./sub/../moves.events", "is the events file"},
        SameFileCase{"StandardInputAsOutput", "--events - --state run.in", "is the events file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The opposite of the cases above: an equal last name alone must not be taken for a clash.
TEST_F(CliTest, TwoFilesOfTheSameNameInDifferentFoldersAreTwoFiles) {
  ASSERT_EQ(::mkdir(File("a").c_str(), 0755), 0);
  const RunResult run = Render("--png frame --state a/frame");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Contents(File("a/frame")), replay::StateToJson(replay::Session().viewer()));
}

// ---- The README's own example ------------------------------------------------

// The command and the events file exactly as the README prints them.
TEST_F(CliTest, TheReadmeExampleWorksAsPrinted) {
  const std::string readme = Contents(std::string(HYPERCUBE_SOURCE_DIR) + "/README.md");
  const std::string program = "build/bin/hypercube-render";
  // The newline in front makes the match start a line, so a mention of the program in running text
  // is passed over. The space behind excludes longer names such as hypercube-render-batch.
  const size_t commandAt = readme.find("\n" + program + " ");
  ASSERT_NE(commandAt, std::string::npos) << "no example command in the README";
  // Takes the line without its newlines. With commandAt at 100 and the next newline at 150, it
  // starts at 101 and has 49 characters, up to 149. The README must therefore keep the example
  // command on a single line.
  const std::string command =
      readme.substr(commandAt + 1, readme.find('\n', commandAt + 1) - commandAt - 1);
  const size_t intro = readme.find("An events file holds one event a line", commandAt);
  ASSERT_NE(intro, std::string::npos);
  // The first bare fence after the sentence is taken as the opening one, so the README's block
  // must have no language tag: with a tag this would find the closing fence instead.
  const size_t open = readme.find("```\n", intro);
  const size_t close = readme.find("\n```", open + 4);
  ASSERT_NE(close, std::string::npos);
  // `open + 4` skips the three backticks and their newline; `close + 1` keeps the newline that
  // ends the last event. With open at 200 and close at 260, the text is the 57 characters from 204
  // to 260.
  const std::string events = readme.substr(open + 4, close + 1 - open - 4);
  ASSERT_NE(command.find("--events moves.events"), std::string::npos) << command;
  Put(File("moves.events"), events);

  // The README's path is cut off the front and $RENDER put in its place; the options stay as
  // printed. The command runs in the scratch folder, so its relative names must be moves.events,
  // frame.png and state.json, the ones this test writes and reads.
  const RunResult run = Shell("\"$RENDER\"" + command.substr(program.size()) + "\n");
  ASSERT_EQ(run.status, 0) << command << "\n" << run.err;
  EXPECT_EQ(run.err, "");

  // Every line of the example that is not blank is an event, its comment
  // notwithstanding.
  const replay::ParsedEvents parsed = replay::ParseEvents(events, "moves.events");
  ASSERT_FALSE(parsed.error) << parsed.error->ToString();
  size_t lines = 0;
  // Counts the lines that are neither blank nor start with '#'; for "paint # x", a blank line and
  // "# y" that makes 1. The text ends in a newline, so the search from the start of a line finds
  // one, and `at` finally equals the size and ends the loop.
  for (size_t at = 0; at < events.size(); at = events.find('\n', at) + 1) {
    if (events[at] != '\n' && events[at] != '#') ++lines;
  }
  EXPECT_EQ(parsed.events.size(), lines);
  replay::Session session;
  session.Apply(parsed.events);
  replay::Image frame;
  std::string error;
  ASSERT_TRUE(replay::ReadPng(File("frame.png"), frame, error)) << error;
  EXPECT_EQ(frame, session.Frame());
  EXPECT_EQ(Contents(File("state.json")), replay::StateToJson(session.viewer()));
}

// ---- Outputs that are not plain files --------------------------------------

bool IsLink(const std::string& path) {
  // lstat looks at the link itself. Exists and ModeOf use stat, which would report on the file
  // that the link leads to.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Returns the type bits along with the permissions: callers mask with 07777 to compare modes and
// use S_ISFIFO on the whole value. Links are followed, and a failed lookup gives 0, which matches
// no type.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// What --state has to write when neither --start nor --events is given: the state of a session to
// which nothing has been applied.
std::string FirstState() { return replay::StateToJson(replay::Session().viewer()); }

TEST_F(CliTest, ASymbolicLinkStaysAndTheFileItNamesIsReplaced) {
  ASSERT_EQ(::mkdir(File("real").c_str(), 0755), 0);
  Put(File("real/state.json"), "old state");
  // The mode is set with chmod rather than at creation so that the tester's umask has no say in
  // it. 0640 differs from the usual 0644, so a file made anew with default permissions would be
  // noticed below.
  ASSERT_EQ(::chmod(File("real/state.json").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real/state.json", File("link.json").c_str()), 0);
  // chain.json leads to link.json, which leads to real/state.json, so the program has to follow
  // two links. dangling.png leads to a file that does not exist yet, which must be created in
  // "real" while the link stays.
  ASSERT_EQ(::symlink("link.json", File("chain.json").c_str()), 0);
  ASSERT_EQ(::symlink("real/new.png", File("dangling.png").c_str()), 0);

  const RunResult run = Render("--state chain.json --png dangling.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsLink(File("chain.json")));
  EXPECT_TRUE(IsLink(File("link.json")));
  EXPECT_TRUE(IsLink(File("dangling.png")));
  EXPECT_EQ(Contents(File("real/state.json")), FirstState());
  EXPECT_EQ(ModeOf(File("real/state.json")) & 07777, 0640u);
  replay::Image frame;
  std::string error;
  EXPECT_TRUE(replay::ReadPng(File("real/new.png"), frame, error)) << error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"chain.json", "dangling.png", "link.json", "real"}));
}

TEST_F(CliTest, AFifoIsWrittenInto) {
  ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0644), 0);
  // Opening a FIFO waits for the other end, so the reader is started in the background first, and
  // `timeout` ends it if no writer comes. The program's status is saved before `wait`, which would
  // overwrite $?, and `wait` lets cat finish writing "got" before the test reads it.
  const RunResult run =
      Shell("timeout 20 cat pipe >got & \"$RENDER\" --state pipe; status=$?; wait; exit $status\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Contents(File("got")), FirstState());
  EXPECT_TRUE(S_ISFIFO(ModeOf(File("pipe"))));
}

// /dev/stdout, reached through a link of the test's own: into a pipe, and
// into a file the shell opened.
TEST_F(CliTest, StandardOutputByNameIsWrittenInto) {
  ASSERT_EQ(::symlink("/dev/stdout", File("out").c_str()), 0);
  // The status of a pipeline is that of its last command, here cat, so the content of "got" is
  // what shows that the program wrote its state.
  const RunResult piped = Shell("\"$RENDER\" --state out | cat >got\n");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(Contents(File("got")), FirstState());

  // Into the file the shell opened, by two names of it: after what it holds
  // when the shell appends (`>>`), from its start when the shell emptied it
  // (`>`), as `-` would be; and still the file the shell goes on writing to
  // (a replaced file would lose the status line).
  ASSERT_EQ(::symlink("/dev/fd/1", File("fd1").c_str()), 0);
  for (const char* name : {"out", "fd1"}) {
    // The braces put the program and the echo on one open file with one shared position. The
    // group's status is the echo's; the program's own is the "0" line expected at the end. That
    // line comes after the state only if the program wrote through the shell's file and moved its
    // position on.
    const RunResult appended = Shell(std::string("echo header >got2; { \"$RENDER\" --state ") +
                                     name + "; echo $?; } >>got2\n");
    ASSERT_EQ(appended.status, 0) << appended.err;
    EXPECT_EQ(Contents(File("got2")), "header\n" + FirstState() + "0\n") << name;
    const RunResult emptied = Shell(std::string("echo header >got2; { \"$RENDER\" --state ") +
                                    name + "; echo $?; } >got2\n");
    ASSERT_EQ(emptied.status, 0) << emptied.err;
    EXPECT_EQ(Contents(File("got2")), FirstState() + "0\n") << name;
  }
  EXPECT_TRUE(IsLink(File("out")));
  EXPECT_TRUE(IsLink(File("fd1")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"fd1", "got", "got2", "out"}));
}

// A terminal: the pseudo-terminal that `script` runs the program on, named
// /dev/tty through a link of the test's own.
TEST_F(CliTest, ATerminalIsWrittenInto) {
  ASSERT_EQ(::symlink("/dev/tty", File("tty").c_str()), 0);
  // `script` gives the program a controlling terminal, which is what /dev/tty stands for. -e makes
  // it return the program's status, -q silences its own messages, and the record it would keep
  // goes to /dev/null.
  const RunResult run = Shell("script -qec '\"$RENDER\" --state tty' /dev/null\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string shown = run.out;  // the terminal turns each newline into CR LF
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_EQ(shown, FirstState());
  EXPECT_TRUE(IsLink(File("tty")));
  EXPECT_EQ(Names(), std::vector<std::string>{"tty"});
}

TEST_F(CliTest, ADeviceIsWrittenIntoAndItsWriteErrorReported) {
  ASSERT_EQ(::symlink("/dev/null", File("null").c_str()), 0);
  // Linux's /dev/full can be opened for writing, but writes to it fail with "No space left on
  // device", so the error arises at the write and not at the opening.
  ASSERT_EQ(::symlink("/dev/full", File("full").c_str()), 0);
  const RunResult discarded = Render("--png null");
  EXPECT_EQ(discarded.status, 0) << discarded.err;

  const RunResult full = Render("--state full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "hypercube-render: cannot write \"full\": No space left on device\n");
  EXPECT_TRUE(IsLink(File("null")));
  EXPECT_TRUE(IsLink(File("full")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"full", "null"}));
}

TEST_F(CliTest, ClosedStandardOutputIsAWriteError) {
  // `>&-` starts the program with descriptor 1 closed. The message speaks of standard output,
  // because "-" is not a file name that could be quoted.
  const RunResult closed = Shell("\"$RENDER\" --png - >&-\n");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "hypercube-render: cannot write to standard output: Bad file descriptor\n");
}

// A file name is printed with what a terminal would act on escaped.
TEST_F(CliTest, FileNamesInMessagesAreShownEscaped) {
  // The doubled backslashes leave printf in the shell to produce the real bytes: escape, bell and
  // a newline. Command substitution strips newlines at the end alone, so this one, in the middle,
  // survives. The folder with that name does not exist, which provokes the message, where the
  // three bytes must appear as the printed text \x1b, \x07 and \x0a.
  const RunResult output = Render("--png \"$(printf 'no\\033]0;t\\007\\nx/frame.png')\"");
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(output.err,
            "hypercube-render: cannot write \"no\\x1b]0;t\\x07\\x0ax/frame.png\": No such file or "
            "directory\n");
  const RunResult events = Render("--events \"$(printf 'in\\033[2J')\"");
  EXPECT_EQ(events.status, 2);
  EXPECT_EQ(events.err, "hypercube-render: in\\x1b[2J: cannot open: No such file or directory\n");
}

// Standard output is a pipe whose reader has gone before the program
// writes: a write error to report, not a silent death by SIGPIPE.
TEST_F(CliTest, AReaderThatHasGoneIsAWriteError) {
  int ends[2];
  // The pipe is made here, and its reading end closed before the child starts, so that no process
  // holds one. In a shell pipeline it would be a matter of timing whether the reader had already
  // gone.
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  // This run does not go through Shell, so the test opens run.err itself for the child's standard
  // error. The name keeps the "run." prefix of the harness.
  const int err = ::open(File("run.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(err, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  const std::string program = HYPERCUBE_RENDER;
  // posix_spawn takes pointers to non-const characters but does not change the strings. `program`
  // must outlive the call, since argv points into it.
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--png"),
                        const_cast<char*>("-"), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  ::close(err);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by SIGPIPE did not exit, so it stops the test here, with the signal's number in
  // the report. A status of 1 below means that the program saw the write fail and said so.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Contents(File("run.err")),
            "hypercube-render: cannot write to standard output: Broken pipe\n");
}

// ---- Existing files ------------------------------------------------------------

TEST_F(CliTest, AReplacedFileKeepsItsMode) {
  for (const mode_t mode : {0600u, 0755u, 0444u}) {
    // The mode appears in decimal: 0600 gives "mode-384", 0755 "mode-493" and 0444 "mode-292". The
    // names thus differ, and one round does not touch the file of another.
    const std::string name = "mode-" + std::to_string(mode);
    Put(File(name), "old");
    ASSERT_EQ(::chmod(File(name).c_str(), mode), 0);
    // The owner (here) may write a file that is read-only; as a shell's `>`
    // would let root do, and no one else.
    if (!(mode & 0200) && ::geteuid() != 0) continue;
    const RunResult run = Render("--state " + name);
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(Contents(File(name)), FirstState()) << name;
    EXPECT_EQ(ModeOf(File(name)) & 07777, mode) << name;
  }
}

// The user that runs the program may not write the file: run as an
// unprivileged user when the tests run as root, where no file is refused.
TEST_F(CliTest, AFileTheUserMayNotWriteIsRefused) {
  // The folder is opened to everybody so that the unprivileged user can enter it and create files
  // there. The refusals below then come from the mode of read-only.png and of "closed", not from
  // the folder around them.
  ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
  Put(File("read-only.png"), "old picture");
  ASSERT_EQ(::chmod(File("read-only.png").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(File("closed").c_str(), 0555), 0);
  // Root passes permission checks, so under root the program is started with another user and
  // group. Dropping the supplementary groups keeps it from gaining access through one of root's.
  const std::string as =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";

  const RunResult run = Shell(as + "\"$RENDER\" --png read-only.png\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hypercube-render: cannot write \"read-only.png\": Permission denied\n");
  EXPECT_EQ(Contents(File("read-only.png")), "old picture");
  EXPECT_EQ(ModeOf(File("read-only.png")) & 07777, 0444u);

  // All or none: the first output is not left behind when the second fails.
  const RunResult second = Shell(as + "\"$RENDER\" --png new.png --state closed/state.json\n");
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err,
            "hypercube-render: cannot write \"closed/state.json\": Permission denied\n");
  // new.png could have been created, as the folder is writable, so its absence shows that the
  // failure of the second output held back the first.
  EXPECT_EQ(Names(), (std::vector<std::string>{"closed", "read-only.png"}));
}

struct AllOrNoneCase {
  const char* name;
  const char* arguments;
  // The message between the program's name and the final newline; the test adds both and compares
  // the whole of standard error.
  const char* error;

  friend void PrintTo(const AllOrNoneCase& row, std::ostream* os) { *os << row.name; }
};

class AllOrNoneTest : public CliTest, public ::testing::WithParamInterface<AllOrNoneCase> {};

// One output cannot be written: the other, written whole beforehand or not,
// is neither created nor changed.
TEST_P(AllOrNoneTest, NoOutputIsWrittenWhenOneFails) {
  Put(File("old.png"), "old picture");
  // With this link and the folder below, the rows have two kinds of failure at hand: an output
  // that cannot take the place of what is there, and one that opens but fails when written.
  ASSERT_EQ(::symlink("/dev/full", File("full").c_str()), 0);
  ASSERT_EQ(::mkdir(File("folder").c_str(), 0755), 0);
  const RunResult run = Render(GetParam().arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string("hypercube-render: ") + GetParam().error + "\n");
  EXPECT_EQ(Contents(File("old.png")), "old picture");
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "full", "old.png"}));
}

// The failing output comes first in some rows and last in others, because the result must not
// depend on the order on the command line. EveryOutputThenNoFolder asks for five outputs and lets
// the last fail, so four that could have been written have to be held back.
INSTANTIATE_TEST_SUITE_P(
    Outputs, AllOrNoneTest,
    ::testing::Values(
        AllOrNoneCase{"NewThenNoFolder", "--png new.png --state absent/state.json",
                      "cannot write \"absent/state.json\": No such file or directory"},
        AllOrNoneCase{"NoFolderThenNew", "--png absent/new.png --state new.json",
                      "cannot write \"absent/new.png\": No such file or directory"},
        AllOrNoneCase{"ExistingThenFolder", "--png old.png --state folder",
                      "cannot write \"folder\": Is a directory"},
        AllOrNoneCase{"ExistingThenFullDevice", "--png old.png --state full",
                      "cannot write \"full\": No space left on device"},
        AllOrNoneCase{"FullDeviceThenNew", "--png full --state new.json",
                      "cannot write \"full\": No space left on device"},
        AllOrNoneCase{
            "EveryOutputThenNoFolder",
            "--png old.png --state new.json --svg new.svg --gif new.gif --link absent/link",
            "cannot write \"absent/link\": No such file or directory"},
        AllOrNoneCase{"AnimationToAFolder", "--gif folder --svg new.svg --png old.png",
                      "cannot write \"folder\": Is a directory"},
        AllOrNoneCase{"VectorFrameToAFullDevice", "--svg full --link new.link",
                      "cannot write \"full\": No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Input without bounds --------------------------------------------------------

// A line without end is refused at the limit, in memory the program had
// anyway: under a bound far below what reading it whole would take.
TEST_F(CliTest, AnEndlessLineIsRefusedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer reserves far more address space than any bound; it limits
  // the heap itself.
  const std::string bound = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_limit_mb=64\" ";
#else
  // The shell counts this limit in units of 1024 bytes, so 262144 is 256 MiB of address space. Set
  // in the script's shell, it is inherited by the program.
  const std::string bound = "ulimit -v 262144; ";
#endif
  // /dev/zero delivers zero bytes without end and without a newline, so the first line is never
  // complete and the refusal has to come from counting its bytes. `exec` replaces the shell, so
  // the status is the program's own.
  const RunResult run = Shell(bound + "exec \"$RENDER\" --events /dev/zero --png zero.png\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "hypercube-render: /dev/zero:1: the line is longer than 4096 bytes; no event needs so "
            "many\n");
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// Past 2^31 lines the line number is still right.
TEST_F(CliTest, LineNumbersPastTwoToTheThirtyFirst) {
  const RunResult run =
      Shell("{ yes '' | head -c 2147483652; echo wobble; } | \"$RENDER\" --events - --png x.png\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      "hypercube-render: standard input:2147483653: unknown event \"wobble\" (expected scroll, "
      "click or paint)\n");
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

}  // namespace
