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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/replay/i18n.h"
#include "tools/replay/pictures.h"
#include "tools/replay/replay.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;

using replay::Say;
using replay::Tr;

constexpr const char* kUsage = N_("Usage: hypercube-render-batch LIST OUTPUT_FOLDER\n");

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
    error = replay::Printable(list) + ": " + Say("cannot open: {1}", {std::strerror(errno)});
    return false;
  }
  std::map<std::string, uint64_t> lineOfName;
  std::string line;
  uint64_t number = 0;
  bool ok = true;
  const auto tooLong = [&]() {
    error = Where(list, number + 1) +
            Say("the line is longer than {1} bytes; no events file's name is so long",
                {std::to_string(replay::kMaxLineLength)});
    return false;
  };
  const auto take = [&]() {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > replay::kMaxLineLength) return tooLong();
    ++number;
    if (line.empty()) return true;
    const std::string name = BaseName(line);
    if (name.empty()) {
      error = Where(list, number) + Say("{1} names no file", {Quoted(line)});
      return false;
    }
    const auto [at, added] = lineOfName.emplace(name, number);
    if (!added) {
      // TRANSLATORS: {1} the line's events file, {2} its outputs ("a.*"), {3} a line number.
      error = Where(list, number) +
              Say("{1} gives the outputs {2}, as line {3} does",
                  {Quoted(line), Quoted(name + ".*"), std::to_string(at->second)});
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
    error = replay::Printable(list) + ": " + Say("cannot read: {1}", {std::strerror(errno)});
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
  // By identity: the entry whose events file it is, or none for the list.
  std::map<std::string, const Entry*> inputs;
  const replay::FileIdentity listId = replay::IdentifyFile(list);
  if (listId.exists) inputs.emplace(listId.key, nullptr);
  for (const Entry& entry : entries) {
    const replay::FileIdentity id = replay::IdentifyFile(entry.events);
    if (id.exists && id.regular) inputs.emplace(id.key, &entry);
  }
  struct Output {
    std::string path;
    uint64_t line;
  };
  std::map<std::string, Output> outputs;
  for (const Entry& entry : entries) {
    for (const char* extension : kExtensions) {
      const std::string path = entry.base + extension;
      const replay::FileIdentity id = replay::IdentifyFile(path);
      if (const auto input = inputs.find(id.key); input != inputs.end()) {
        const Entry* owner = input->second;
        error = Where(list, entry.line) +
                (owner == nullptr
                     ? Say("the output {1} is the list itself; it would be overwritten",
                           {Quoted(path)})
                     // TRANSLATORS: {1} an output, {2} a line of the list, {3} its events file.
                     : Say("the output {1} is the events file of line {2} ({3}); it would be "
                           "overwritten",
                           {Quoted(path), std::to_string(owner->line), Quoted(owner->events)}));
        return false;
      }
      const auto [at, added] = outputs.emplace(id.key, Output{path, entry.line});
      if (!added) {
        // TRANSLATORS: {1} and {2} outputs, {3} the line of the list that gives {2}.
        error = Where(list, entry.line) +
                Say("the output {1} is the same file as the output {2} of line {3}",
                    {Quoted(path), Quoted(at->second.path), std::to_string(at->second.line)});
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  replay::StartTranslation();
  if (argc != 3) {
    std::cerr << Tr(kUsage);
    return kExitBadInput;
  }
  const std::string list = argv[1];
  const std::string folder = argv[2];
  if (list.empty() || folder.empty()) {
    std::cerr << "hypercube-render-batch: "
              << (list.empty() ? Tr("LIST must not be empty")
                               : Tr("OUTPUT_FOLDER must not be empty"))
              << "\n"
              << Tr(kUsage);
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
  std::cout << FillMessage(replay::TrCount("{1} events file replayed", "{1} events files replayed",
                                          entries.size()),
                          {std::to_string(entries.size())})
            << "\n";
  return 0;
}
