// hypercube-render run as a program on the events-file corpus: every bad file
// is refused with exit status 2 and a message naming its file and line, and
// leaves no output behind, neither a new file nor a changed old one; every
// good file renders.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> CorpusFiles(const std::string& prefix) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(EVENTS_FILE_CORPUS)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The line a bad corpus file is refused at, from its first line
// "# refused at line N" (a comment, so the parser skips it).
int ExpectedLine(const std::string& text) {
  const std::string tag = "# refused at line ";
  if (text.rfind(tag, 0) != 0) return 0;
  return std::atoi(text.c_str() + tag.size());
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class RenderCliCorpus : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hypercube-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the renderer on the events file with both outputs; returns the exit
  // status and keeps standard error.
  int Render(const std::string& events) {
    const fs::path err = dir_ / "stderr.txt";
    const std::string command = std::string("'") + HYPERCUBE_RENDER + "' --events '" + events +
                                "' --png '" + (dir_ / "frame.png").string() + "' --state '" +
                                (dir_ / "state.json").string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    stderr_ = Slurp(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  std::string stderr_;
};

class BadEventsFile : public RenderCliCorpus {};

TEST_P(BadEventsFile, IsRefusedWithItsLineAndCreatesNoOutput) {
  const int line = ExpectedLine(Slurp(GetParam()));
  ASSERT_GT(line, 0) << "the corpus file must start with '# refused at line N'";
  EXPECT_EQ(Render(GetParam()), 2);
  EXPECT_NE(stderr_.find(GetParam() + ":" + std::to_string(line) + ": "), std::string::npos)
      << stderr_;
  EXPECT_FALSE(fs::exists(dir_ / "frame.png"));
  EXPECT_FALSE(fs::exists(dir_ / "state.json"));
  // Only the error output itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_P(BadEventsFile, LeavesOldOutputsAsTheyWere) {
  { std::ofstream(dir_ / "frame.png") << "old frame"; }
  { std::ofstream(dir_ / "state.json") << "old state"; }
  EXPECT_EQ(Render(GetParam()), 2);
  EXPECT_EQ(Slurp(dir_ / "frame.png"), "old frame");
  EXPECT_EQ(Slurp(dir_ / "state.json"), "old state");
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadEventsFile, testing::ValuesIn(CorpusFiles("bad_")), TestName);

class GoodEventsFile : public RenderCliCorpus {};

TEST_P(GoodEventsFile, Renders) {
  EXPECT_EQ(Render(GetParam()), 0) << stderr_;
  EXPECT_EQ(Slurp(dir_ / "frame.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(Slurp(dir_ / "state.json").substr(0, 1), "{");
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoodEventsFile, testing::ValuesIn(CorpusFiles("good_")), TestName);

}  // namespace
