// Output files and PNG images of the Windows build of hypercube-render: each
// file is written whole under a temporary name beside its target and moved
// over it once every output of the run is complete, so a failed run leaves no
// half-written or emptied file; `-` is standard output in binary mode.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/replay/replay.h"

namespace replay {

namespace {

std::string Quoted(const std::string& text) { return "\"" + Printable(text) + "\""; }

std::string SystemMessage(DWORD code) {
  char buffer[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : text;
}

std::string SystemError(const std::string& path, DWORD code) {
  return "cannot write " + Quoted(path) + ": " + SystemMessage(code);
}

bool WriteWhole(HANDLE file, std::string_view bytes, DWORD& code) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      code = GetLastError();
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

struct Pending {
  const OutputFile* output = nullptr;
  std::string temporary;
  bool written = false;
};

void Discard(std::vector<Pending>& pending) {
  for (Pending& p : pending) {
    if (!p.temporary.empty()) DeleteFileA(p.temporary.c_str());
    p.temporary.clear();
  }
}

// Writes the bytes into a new file beside `path`.
bool WriteTemporary(const OutputFile& output, Pending& pending, std::string& error) {
  const std::string& path = output.path;
  pending.output = &output;
  if (path.empty()) {
    error = "cannot write \"\": the file name is empty";
    return false;
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = "cannot write " + Quoted(path) + ": it is a folder";
    return false;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    error = SystemError(path, ERROR_ACCESS_DENIED);
    return false;
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      error = SystemError(path, code);
      return false;
    }
    pending.temporary = name;
    DWORD code = 0;
    const bool ok = WriteWhole(file, output.bytes, code);
    if (ok) FlushFileBuffers(file);
    if (!CloseHandle(file) && ok) code = GetLastError();
    if (!ok || code != 0) {
      error = SystemError(path, code);
      return false;
    }
    return true;
  }
  error = SystemError(path, ERROR_FILE_EXISTS);
  return false;
}

// The file's volume and index, or nothing when it cannot be opened.
bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return ok;
}

std::string FullName(const std::string& path) {
  char buffer[MAX_PATH * 4] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  std::string name = length > 0 && length < sizeof buffer ? std::string(buffer, length) : path;
  for (char& c : name) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');  // names ignore case here
  }
  return name;
}

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION infoA{}, infoB{};
  const bool existsA = IdentityOf(a, infoA);
  const bool existsB = IdentityOf(b, infoB);
  if (existsA && existsB) {
    return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
  }
  return !existsA && !existsB && FullName(a) == FullName(b);
}

}  // namespace

bool WriteOutputs(const std::vector<OutputFile>& outputs, std::string& error) {
  std::vector<Pending> pending(outputs.size());
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].path == "-") continue;
    if (!WriteTemporary(outputs[i], pending[i], error)) {
      Discard(pending);
      return false;
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].path != "-") continue;
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string_view bytes = outputs[i].bytes;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
      error = "cannot write to standard output";
      Discard(pending);
      return false;
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (pending[i].temporary.empty()) continue;
    if (!MoveFileExA(pending[i].temporary.c_str(), outputs[i].path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error = SystemError(outputs[i].path, GetLastError());
      Discard(pending);
      return false;
    }
    pending[i].temporary.clear();
  }
  return true;
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error) {
  return WriteOutputs({OutputFile{path, bytes}}, error);
}

std::optional<std::string> FindSameFile(const std::optional<NamedFile>& events,
                                        const std::vector<NamedFile>& outputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].path == "-") continue;
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (outputs[j].path != "-" && SameFile(outputs[i].path, outputs[j].path)) {
        return outputs[i].option + " " + Quoted(outputs[i].path) + " and " + outputs[j].option +
               " " + Quoted(outputs[j].path) + " are the same file";
      }
    }
    if (events && events->path != "-" && SameFile(events->path, outputs[i].path)) {
      return events->option + " " + Quoted(events->path) + " and " + outputs[i].option + " " +
             Quoted(outputs[i].path) + " are the same file";
    }
  }
  return std::nullopt;
}

}  // namespace replay
