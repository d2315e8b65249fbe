// Output files and PNG images of the Windows build of hypercube-render: each
// file is written whole under a temporary name beside its target and moved
// over it once every output of the run is complete, so a failed run leaves no
// half-written or emptied file. A replaced file's permissions (its security
// descriptor's access list, which Wine maps to and from the Unix permission
// bits, less the right to execute) and its hidden, system and archive
// attributes go to the replacement; a read-only file is refused. A device (NUL, CON) is written straight into,
// after the temporaries; `-` is standard output in binary mode. The messages
// go through the catalogue's calls as output.cpp's do, so that the one
// catalogue holds them; this build has no gettext and speaks English.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/replay/i18n.h"
#include "tools/replay/replay.h"

namespace replay {

namespace {

std::string Quoted(const std::string& text) { return "\"" + Printable(text) + "\""; }

// "--png \"a.png\"", as a message names a file of the command line.
std::string Shown(const std::string& option, const std::string& path) {
  return option + " " + Quoted(path);
}

std::string SystemMessage(DWORD code) {
  char buffer[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? Say("system error {1}", {std::to_string(code)}) : text;
}

std::string SystemError(const std::string& path, DWORD code) {
  // TRANSLATORS: {1} the file's name, {2} the system's reason.
  return Say("cannot write {1}: {2}", {Quoted(path), SystemMessage(code)});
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
  bool device = false;
};

// Whether `path` names a device rather than a file on a disk: NUL, CON, a
// serial port, a pipe.
bool IsDevice(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(file);
  CloseHandle(file);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool WriteDevice(const OutputFile& output, std::string& error) {
  HANDLE file = CreateFileA(output.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = SystemError(output.path, GetLastError());
    return false;
  }
  DWORD code = 0;
  const bool ok = WriteWhole(file, output.bytes, code);
  if (!CloseHandle(file) && ok) code = GetLastError();
  if (!ok || code != 0) {
    error = SystemError(output.path, code);
    return false;
  }
  return true;
}

// The access list of an existing file, to give to its replacement, without
// the right to execute: the outputs are data, and Wine, which grants execute
// wherever it grants read when it shows a Unix file's mode as an access
// list, would otherwise make a 0644 file 0755. Empty where the volume keeps
// no access list.
std::vector<unsigned char> SecurityOf(const std::string& path) {
  std::vector<unsigned char> descriptor(256);
  bool read = false;
  for (int attempt = 0; attempt < 4 && !read; ++attempt) {
    DWORD needed = 0;
    read = GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                            static_cast<DWORD>(descriptor.size()), &needed) != 0;
    if (!read && (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= descriptor.size())) {
      return {};
    }
    if (!read) descriptor.resize(needed);
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  if (!read || !GetSecurityDescriptorDacl(descriptor.data(), &present, &list, &defaulted)) {
    return {};
  }
  if (present && list != nullptr) {
    for (DWORD i = 0; i < list->AceCount; ++i) {
      void* entry = nullptr;
      if (!GetAce(list, i, &entry)) return {};
      auto* header = static_cast<ACE_HEADER*>(entry);
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
      ACCESS_MASK& mask = static_cast<ACCESS_ALLOWED_ACE*>(entry)->Mask;
      if (mask & GENERIC_ALL) mask = (mask & ~GENERIC_ALL) | FILE_ALL_ACCESS;
      mask &= ~(FILE_EXECUTE | GENERIC_EXECUTE);
    }
  }
  return descriptor;
}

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
    error = Tr("cannot write \"\": the file name is empty");
    return false;
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = Say("cannot write {1}: it is a folder", {Quoted(path)});
    return false;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    error = SystemError(path, ERROR_ACCESS_DENIED);
    return false;
  }
  // What the replaced file keeps: its access list and its attributes.
  std::vector<unsigned char> descriptor;
  DWORD kept = FILE_ATTRIBUTE_NORMAL;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    descriptor = SecurityOf(path);
    const DWORD keptAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                               FILE_ATTRIBUTE_ARCHIVE |
                                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (keptAttributes != 0) kept = keptAttributes;
  }
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.data(), FALSE};
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0,
                              descriptor.empty() ? nullptr : &security, CREATE_NEW, kept, nullptr);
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
    pending[i].device = IsDevice(outputs[i].path);
    if (!pending[i].device && !WriteTemporary(outputs[i], pending[i], error)) {
      Discard(pending);
      return false;
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (pending[i].device && !WriteDevice(outputs[i], error)) {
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
      error = Tr("cannot write to standard output");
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

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity identity;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsDevice(path) && IdentityOf(path, info)) {
    identity.exists = true;
    identity.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    identity.key = "file " + std::to_string(info.dwVolumeSerialNumber) + " " +
                   std::to_string(info.nFileIndexHigh) + " " + std::to_string(info.nFileIndexLow);
  } else {
    identity.key = "name " + FullName(path);
  }
  return identity;
}

std::optional<std::string> FindSameFile(const std::optional<NamedFile>& events,
                                        const std::vector<NamedFile>& outputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].path == "-") continue;
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (outputs[j].path != "-" && SameFile(outputs[i].path, outputs[j].path)) {
        return Say("{1} and {2} are the same file", {Shown(outputs[i].option, outputs[i].path),
                                                     Shown(outputs[j].option, outputs[j].path)});
      }
    }
    if (events && events->path != "-" && SameFile(events->path, outputs[i].path)) {
      return Say("{1} and {2} are the same file",
                 {Shown(events->option, events->path), Shown(outputs[i].option, outputs[i].path)});
    }
  }
  return std::nullopt;
}

}  // namespace replay
