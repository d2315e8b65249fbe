// hypercube-render run as a program: its outputs, its exit statuses, and that
// bad input or a failed write leaves every output file as it was.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "tools/replay/replay.h"
#include "viewer/control_ids.h"
#include "viewer/controls.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "hypercube-render-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder_.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name.rfind("run.", 0) != 0) names.push_back(name);
      }
      ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the program with `arguments` (already quoted for the shell) and
  // `input` on its standard input; its outputs are caught in files.
  RunResult Render(const std::string& arguments, const std::string& input = "") {
    Put(File("run.in"), input);
    const std::string command = "cd '" + folder_ + "' && '" + std::string(HYPERCUBE_RENDER) + "' " + arguments + " <'" +
                                File("run.in") + "' >'" + File("run.out") + "' 2>'" +
                                File("run.err") + "'";
    const int raw = std::system(command.c_str());
    RunResult run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Contents(File("run.out"));
    run.err = Contents(File("run.err"));
    return run;
  }

  std::string Quoted(const std::string& name) const { return "'" + File(name) + "'"; }

  std::string folder_;
};

TEST_F(CliTest, WritesTheFrameAndTheStateOfTheReplay) {
  const std::string events =
      "# section on, a turn in ZT, then back to the projection alone\n"
      "click 1009\n"
      "scroll 1004 SB_THUMBTRACK 40\n"
      "scroll 1008 SB_LINEDOWN 0\n"
      "click 1007\n";
  Put(File("turn.events"), events);
  const RunResult run = Render("--events " + Quoted("turn.events") + " --png " + Quoted("frame.png") +
                         " --state " + Quoted("state.json"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  replay::Session session;
  session.Apply(replay::ParseEvents(events, "turn.events").events);
  replay::Image frame;
  std::string error;
  ASSERT_TRUE(replay::ReadPng(File("frame.png"), frame, error)) << error;
  EXPECT_EQ(frame, session.Frame());
  EXPECT_EQ(Contents(File("state.json")), replay::StateToJson(session.viewer()));
  EXPECT_EQ(Names(), (std::vector<std::string>{"frame.png", "state.json", "turn.events"}));
}

TEST_F(CliTest, WithoutEventsRendersTheFirstFrame) {
  const RunResult run = Render("--png " + Quoted("first.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  replay::Image frame;
  std::string error;
  ASSERT_TRUE(replay::ReadPng(File("first.png"), frame, error)) << error;
  const replay::Session session;
  EXPECT_EQ(frame, session.Frame());
}

TEST_F(CliTest, DashIsStandardInputAndOutput) {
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
  ASSERT_TRUE(replay::DecodePng(std::vector<unsigned char>(png.out.begin(), png.out.end()), frame,
                                error))
      << error;
  EXPECT_EQ(frame, replay::Session().Frame());
}

TEST_F(CliTest, BadEventsNameFileAndLineAndTouchNoOutput) {
  Put(File("bad.events"), "click 1009\n\nscroll 1003 SB_LINEDOWN 2147483648\npaint\n");
  Put(File("old.png"), "old picture");
  Put(File("old.json"), "old state");
  const RunResult run = Render("--events " + Quoted("bad.events") + " --png " + Quoted("old.png") +
                         " --state " + Quoted("old.json"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "hypercube-render: " + File("bad.events") +
                         ":3: scroll POS \"2147483648\" is outside the 32-bit range "
                         "-2147483648..2147483647\n");
  EXPECT_EQ(Contents(File("old.png")), "old picture");
  EXPECT_EQ(Contents(File("old.json")), "old state");
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad.events", "old.json", "old.png"}));
}

TEST_F(CliTest, BadEventsCreateNoOutput) {
  const RunResult run = Render("--events - --png " + Quoted("new.png") + " --state " + Quoted("new.json"),
                         "click 1011\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "hypercube-render: standard input:1: click ID 1011 is not a viewer button "
            "(1002, 1007, 1009 or 1010)\n");
  EXPECT_FALSE(Exists(File("new.png")));
  EXPECT_FALSE(Exists(File("new.json")));
}

TEST_F(CliTest, AMissingEventsFileIsBadInput) {
  const RunResult run = Render("--events " + Quoted("absent.events") + " --png " + Quoted("new.png"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "hypercube-render: " + File("absent.events") +
                         ": cannot open: No such file or directory\n");
  EXPECT_FALSE(Exists(File("new.png")));
}

TEST_F(CliTest, AnOutputThatCannotBeWrittenExitsWithOne) {
  ASSERT_EQ(::mkdir(File("folder.png").c_str(), 0755), 0);
  const RunResult inTheWay = Render("--png " + Quoted("folder.png"));
  EXPECT_EQ(inTheWay.status, 1);
  EXPECT_EQ(inTheWay.err.rfind("hypercube-render: cannot write \"" + File("folder.png") + "\": ", 0),
            0u)
      << inTheWay.err;

  const RunResult noFolder = Render("--state " + Quoted("absent/state.json"));
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_EQ(noFolder.err, "hypercube-render: cannot write \"" + File("absent/state.json") +
                              "\": No such file or directory\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"folder.png"});
}

struct UsageCase {
  const char* name;
  const char* arguments;
  const char* names;  // what the first line of standard error must name

  friend void PrintTo(const UsageCase& row, std::ostream* os) { *os << row.name; }
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, IsRefusedWithTheUsage) {
  Put(File("kept.png"), "kept");
  const RunResult run = Render(GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  const std::string usage = "Usage: hypercube-render [--events FILE] [--png FILE] [--state FILE]\n";
  ASSERT_GT(run.err.size(), usage.size()) << run.err;
  const std::string first = run.err.substr(0, run.err.size() - usage.size());
  EXPECT_EQ(first.rfind("hypercube-render: ", 0), 0u) << run.err;
  EXPECT_NE(first.find(GetParam().names), std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(first.size()), usage);
  EXPECT_EQ(run.out, "");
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
                                "--png and --state cannot both be standard output"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, HelpPrintsTheUsage) {
  const RunResult run = Render("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage: hypercube-render [--events FILE] [--png FILE] [--state FILE]\n", 0),
            0u)
      << run.out;
  for (const char* word : {"--events", "--png", "--state", "scroll BAR CODE POS", "click ID",
                           "paint"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
