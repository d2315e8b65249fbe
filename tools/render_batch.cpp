// hypercube-render-batch: hypercube-render over many events files in one
// process, for the comparison of platforms (a Windows or Node.js process start
// costs more than a replay). For each events file named in the list it writes
// NAME.json (the final state), NAME.png and NAME.svg (the last frame) and
// NAME.link (the state's address fragment) into the output folder, exactly as
// `hypercube-render --events F --state NAME.json --png NAME.png --svg NAME.svg
// --link NAME.link` does.
//
// Exit status: 0 done; 1 an output could not be written; 2 bad command line,
// list or events file.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/replay/pictures.h"
#include "tools/replay/replay.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;

constexpr const char* kUsage = "Usage: hypercube-render-batch LIST OUTPUT_FOLDER\n";

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool ReadList(const std::string& path, std::vector<std::string>& lines) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string line;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) lines.push_back(line);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << kUsage;
    return kExitBadInput;
  }
  std::vector<std::string> eventsFiles;
  if (!ReadList(argv[1], eventsFiles)) {
    std::cerr << "hypercube-render-batch: cannot read the list \"" << replay::Printable(argv[1])
              << "\"\n";
    return kExitBadInput;
  }
  const std::string folder = argv[2];
  for (const std::string& eventsPath : eventsFiles) {
    replay::Session session;
    const std::optional<replay::ParseError> parseError =
        replay::ReadEvents(eventsPath, [&](const replay::Event& event) { session.Apply(event); });
    if (parseError) {
      std::cerr << "hypercube-render-batch: " << parseError->ToString() << "\n";
      return kExitBadInput;
    }
    std::string error;
    std::vector<unsigned char> png;
    if (!replay::EncodePng(session.Frame(), png, error)) {
      std::cerr << "hypercube-render-batch: " << error << "\n";
      return kExitWriteFailed;
    }
    const std::string state = replay::StateToJson(session.viewer());
    const std::string svg = replay::FrameToSvg(session.viewer());
    const std::string link = EncodeStateLink(CaptureState(session.viewer())) + "\n";
    const std::string base = folder + "/" + BaseName(eventsPath);
    const std::vector<replay::OutputFile> files = {
        {base + ".png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size())},
        {base + ".json", state},
        {base + ".svg", svg},
        {base + ".link", link}};
    if (!replay::WriteOutputs(files, error)) {
      std::cerr << "hypercube-render-batch: " << error << "\n";
      return kExitWriteFailed;
    }
  }
  std::cout << eventsFiles.size() << " events files replayed\n";
  return 0;
}
