// hypercube-render-batch: hypercube-render over many events files in one
// process, a tool of the build for the comparison of platforms (a Windows or
// Node.js process start costs more than a replay). For each events file named
// in the list it writes NAME.json (the final state), NAME.png and NAME.svg
// (the last frame) and NAME.link (the state's address fragment) into the
// output folder, exactly as `hypercube-render --events F --state NAME.json
// --png NAME.png --svg NAME.svg --link NAME.link` does, under the same rules:
//
// - the list is read as a stream, one line at a time, a line no longer than
//   an events file's;
// - refused before anything is written: an empty folder name, two entries
//   that give one output name (a.events and sub/a.events), an output that is
//   an events file of the list or the list itself (compared as files, as
//   hypercube-render compares its outputs with its input);
// - all or none: every events file is replayed and every output made before
//   the first one is written, and the outputs are written together.
//
// Exit status: 0 done; 1 an output could not be written (then none is
// changed); 2 bad command line, list or events file (nothing is written then).
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/replay/pictures.h"
#include "tools/replay/replay.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;

constexpr const char* kUsage = "Usage: hypercube-render-batch LIST OUTPUT_FOLDER\n";

// What each entry writes, NAME followed by each of these.
constexpr const char* kExtensions[] = {".png", ".json", ".svg", ".link"};

std::string Quoted(const std::string& text) { return "\"" + replay::Printable(text, 80) + "\""; }

// The events file's name without its folder and its last extension.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

struct Entry {
  uint64_t line = 0;
  std::string events;  // the events file as the list names it
  std::string base;    // FOLDER/NAME, to which .png and .json are added
};

// "LIST:LINE: " in front of what a line of the list gave.
std::string Where(const std::string& list, uint64_t line) {
  return replay::Printable(list) + ":" + std::to_string(line) + ": ";
}

// Reads the list one bounded line at a time (blank lines skipped, a CR
// before the newline dropped) into `entries`, refusing a line too long and
// an entry whose outputs another entry already has.
bool ReadList(const std::string& list, const std::string& folder, std::vector<Entry>& entries,
              std::string& error) {
  std::FILE* file = std::fopen(list.c_str(), "rb");
  if (file == nullptr) {
    error = replay::Printable(list) + ": cannot open: " + std::strerror(errno);
    return false;
  }
  std::map<std::string, uint64_t> lineOfName;
  std::string line;
  uint64_t number = 0;
  bool ok = true;
  const auto tooLong = [&]() {
    error = Where(list, number + 1) + "the line is longer than " +
            std::to_string(replay::kMaxLineLength) + " bytes";
    return false;
  };
  const auto take = [&]() {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > replay::kMaxLineLength) return tooLong();
    ++number;
    if (line.empty()) return true;
    const std::string name = BaseName(line);
    if (name.empty()) {
      error = Where(list, number) + Quoted(line) + " names no file";
      return false;
    }
    const auto [at, added] = lineOfName.emplace(name, number);
    if (!added) {
      error = Where(list, number) + Quoted(line) + " gives the outputs " + Quoted(name + ".*") +
              ", as line " + std::to_string(at->second) + " does";
      return false;
    }
    const bool endsInSlash = folder.back() == '/' || folder.back() == '\\';
    entries.push_back({number, line, folder + (endsInSlash ? "" : "/") + name});
    line.clear();
    return true;
  };
  std::array<char, 65536> buffer;
  size_t count = 0;
  while (ok && (count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    for (size_t i = 0; ok && i < count; ++i) {
      if (buffer[i] == '\n') {
        ok = take();
      } else if (line.size() > replay::kMaxLineLength) {  // room for a CR only
        ok = tooLong();
      } else {
        line.push_back(buffer[i]);
      }
    }
  }
  if (ok && std::ferror(file) != 0) {
    error = replay::Printable(list) + ": cannot read: " + std::strerror(errno);
    ok = false;
  }
  std::fclose(file);
  if (ok && !line.empty()) ok = take();
  return ok;
}

// Refuses an output that is an input (the list, or the events file of any
// entry) or another entry's output, by what the files are, not how they are
// spelt.
bool CheckOutputs(const std::string& list, const std::vector<Entry>& entries, std::string& error) {
  std::map<std::string, std::string> inputs;  // identity: what the message calls it
  const replay::FileIdentity listId = replay::IdentifyFile(list);
  if (listId.exists) inputs.emplace(listId.key, "the list itself");
  for (const Entry& entry : entries) {
    const replay::FileIdentity id = replay::IdentifyFile(entry.events);
    if (id.exists && id.regular) {
      inputs.emplace(id.key,
                     "the events file of line " + std::to_string(entry.line) + " (" +
                         Quoted(entry.events) + ")");
    }
  }
  std::map<std::string, std::string> outputs;
  for (const Entry& entry : entries) {
    for (const char* extension : kExtensions) {
      const std::string path = entry.base + extension;
      const replay::FileIdentity id = replay::IdentifyFile(path);
      if (const auto input = inputs.find(id.key); input != inputs.end()) {
        error = Where(list, entry.line) + "the output " + Quoted(path) + " is " + input->second +
                "; it would be overwritten";
        return false;
      }
      const auto [at, added] = outputs.emplace(
          id.key, "the output " + Quoted(path) + " of line " + std::to_string(entry.line));
      if (!added) {
        error = Where(list, entry.line) + "the output " + Quoted(path) + " is the same file as " +
                at->second;
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << kUsage;
    return kExitBadInput;
  }
  const std::string list = argv[1];
  const std::string folder = argv[2];
  if (list.empty() || folder.empty()) {
    std::cerr << "hypercube-render-batch: " << (list.empty() ? "LIST" : "OUTPUT_FOLDER")
              << " must not be empty\n"
              << kUsage;
    return kExitBadInput;
  }
  std::vector<Entry> entries;
  std::string error;
  if (!ReadList(list, folder, entries, error) || !CheckOutputs(list, entries, error)) {
    std::cerr << "hypercube-render-batch: " << error << "\n";
    return kExitBadInput;
  }

  // Every output is made before any is written.
  std::vector<std::string> bytes;
  bytes.reserve(std::size(kExtensions) * entries.size());
  std::vector<replay::OutputFile> files;
  for (const Entry& entry : entries) {
    replay::Session session;
    const std::optional<replay::ParseError> parseError =
        replay::ReadEvents(entry.events, [&](const replay::Event& event) { session.Apply(event); });
    if (parseError) {
      std::cerr << "hypercube-render-batch: " << Where(list, entry.line) << parseError->ToString()
                << "\n";
      return kExitBadInput;
    }
    std::vector<unsigned char> png;
    if (!replay::EncodePng(session.Frame(), png, error)) {
      std::cerr << "hypercube-render-batch: " << error << "\n";
      return kExitWriteFailed;
    }
    // In the order of kExtensions.
    bytes.emplace_back(png.begin(), png.end());
    bytes.push_back(replay::StateToJson(session.viewer()));
    bytes.push_back(replay::FrameToSvg(session.viewer()));
    bytes.push_back(EncodeStateLink(CaptureState(session.viewer())) + "\n");
    for (size_t i = 0; i < std::size(kExtensions); ++i) {
      files.push_back({entry.base + kExtensions[i], bytes[bytes.size() - std::size(kExtensions) + i]});
    }
  }
  if (!replay::WriteOutputs(files, error)) {
    std::cerr << "hypercube-render-batch: " << error << "\n";
    return kExitWriteFailed;
  }
  std::cout << entries.size() << " events files replayed\n";
  return 0;
}
