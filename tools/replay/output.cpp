// Output files and PNG images. A regular file is written whole under a
// temporary name beside its target and renamed over it once every output of
// the run is complete, so a failed run never leaves a half-written, emptied
// or lone new file behind; anything else is written straight into. The PNG
// codec is png_stb.cpp; the Windows build has output_win32.cpp instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/replay/replay.h"

namespace replay {

namespace {

std::string Quoted(const std::string& text) { return "\"" + Printable(text) + "\""; }

std::string SystemError(const std::string& what, const std::string& path, int code) {
  return what + " " + Quoted(path) + ": " + std::strerror(code);
}

bool WriteAll(int fd, std::string_view bytes, int& code) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      code = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Whether the folder of `path` is in /proc, where a link (/proc/self/fd/1,
// what /dev/stdout and /dev/fd/N lead to) names an open file rather than a
// place in a folder.
bool InProc(const std::string& path) {
  char* folder = ::realpath(FolderOf(path).c_str(), nullptr);
  if (folder == nullptr) return false;
  const bool inProc = std::string(folder).rfind("/proc/", 0) == 0;
  std::free(folder);
  return inProc;
}

// `path` with its symbolic links followed to the name they end at, which may
// not exist yet. `throughProc` tells a name on the way that is in /proc.
std::string FollowLinks(std::string path, bool* throughProc = nullptr) {
  for (int hop = 0; hop < 40; ++hop) {
    if (throughProc != nullptr && InProc(path)) *throughProc = true;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) break;
    target.resize(static_cast<size_t>(length));
    path = target.rfind('/', 0) == 0 ? target : FolderOf(path) + "/" + target;
  }
  return path;
}

// Opens a new file beside `path` that no one else has; O_EXCL with the
// ordinary mode 0666 so the umask applies as for any new file.
int OpenTemporary(const std::string& path, std::string& temporary, int& code) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  code = errno;
  return -1;
}

// One output on its way: an open temporary to be renamed over `target`, or a
// file that is written straight into.
struct Pending {
  const OutputFile* output = nullptr;
  int fd = -1;
  bool direct = false;
  bool truncate = false;  // a regular file reopened through /proc
  std::string target;
  std::string temporary;
};

void Discard(std::vector<Pending>& pending) {
  for (Pending& p : pending) {
    if (p.fd >= 0 && p.fd != STDOUT_FILENO) ::close(p.fd);
    p.fd = -1;
    if (!p.temporary.empty()) ::unlink(p.temporary.c_str());
    p.temporary.clear();
  }
}

// Opens what `output` is written into, without changing anything yet.
bool Prepare(const OutputFile& output, Pending& pending, std::string& error) {
  const std::string& path = output.path;
  pending.output = &output;
  if (path == "-") {
    pending.direct = true;
    pending.fd = STDOUT_FILENO;
    return true;
  }
  if (path.empty()) {
    error = "cannot write \"\": the file name is empty";
    return false;
  }
  bool throughProc = false;
  pending.target = FollowLinks(path, &throughProc);
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    error = SystemError("cannot write", path, errno);
    return false;
  }
  if (exists && S_ISDIR(info.st_mode)) {
    error = SystemError("cannot write", path, EISDIR);
    return false;
  }
  if (exists && (!S_ISREG(info.st_mode) || throughProc)) {
    pending.direct = true;
    pending.truncate = S_ISREG(info.st_mode);
    pending.fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (pending.fd < 0) {
      error = SystemError("cannot write", path, errno);
      return false;
    }
    return true;
  }
  if (exists) {
    // What a shell's `>` would be refused: no write permission, a read-only
    // file system, a running program.
    const int probe = ::open(pending.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0) {
      error = SystemError("cannot write", path, errno);
      return false;
    }
    ::close(probe);
  }
  int code = 0;
  pending.fd = OpenTemporary(pending.target, pending.temporary, code);
  if (pending.fd < 0) {
    pending.temporary.clear();
    error = SystemError("cannot write", path, code);
    return false;
  }
  if (exists) {
    // The replacement keeps the file's mode, and its owner where allowed.
    if (::fchown(pending.fd, info.st_uid, info.st_gid) != 0) {
      [[maybe_unused]] const int ignored =
          ::fchown(pending.fd, static_cast<uid_t>(-1), info.st_gid);
    }
    // Permission bits only: a write through `>` would drop set-user-ID too.
    if (::fchmod(pending.fd, info.st_mode & 0777) != 0) {
      error = SystemError("cannot write", path, errno);
      return false;
    }
  }
  return true;
}

bool Fill(Pending& p, std::string& error) {
  int code = 0;
  bool ok = true;
  if (p.fd == STDOUT_FILENO) std::fflush(stdout);
  if (p.truncate && ::ftruncate(p.fd, 0) != 0) {
    code = errno;
    ok = false;
  }
  ok = ok && WriteAll(p.fd, p.output->bytes, code);
  if (ok && !p.direct && ::fsync(p.fd) != 0) {
    code = errno;
    ok = false;
  }
  if (p.fd != STDOUT_FILENO) {
    if (::close(p.fd) != 0 && ok) {
      code = errno;
      ok = false;
    }
    p.fd = -1;
  }
  if (!ok) {
    error = p.output->path == "-"
                ? std::string("cannot write to standard output: ") + std::strerror(code)
                : SystemError("cannot write", p.output->path, code);
  }
  return ok;
}

struct Identity {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // of a file that does not exist yet
};

Identity IdentityOf(const std::string& path, int standardFd) {
  Identity id;
  struct stat info {};
  const bool exists =
      path == "-" ? ::fstat(standardFd, &info) == 0 : ::stat(path.c_str(), &info) == 0;
  if (exists) {
    id.exists = true;
    id.regular = S_ISREG(info.st_mode);
    id.device = info.st_dev;
    id.inode = info.st_ino;
    return id;
  }
  // The folder resolved, the last part as written.
  const std::string target = FollowLinks(path);
  const std::string folder = FolderOf(target);
  const std::string last =
      target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  if (char* resolved = ::realpath(folder.c_str(), nullptr)) {
    id.name = std::string(resolved) + "/" + last;
    std::free(resolved);
  } else {
    id.name = target;
  }
  return id;
}

bool Same(const Identity& a, const Identity& b) {
  if (a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  return a.name == b.name;
}

std::string Shown(const NamedFile& file) {
  return file.path == "-" ? file.option + " -" : file.option + " " + Quoted(file.path);
}

}  // namespace

bool WriteOutputs(const std::vector<OutputFile>& outputs, std::string& error) {
  std::vector<Pending> pending(outputs.size());
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (!Prepare(outputs[i], pending[i], error)) {
      Discard(pending);
      return false;
    }
  }
  // Temporaries first, so that a failure there changes nothing; then what is
  // written straight into; the renames last.
  for (const bool direct : {false, true}) {
    for (Pending& p : pending) {
      if (p.direct == direct && !Fill(p, error)) {
        Discard(pending);
        return false;
      }
    }
  }
  for (Pending& p : pending) {
    if (p.temporary.empty()) continue;
    if (std::rename(p.temporary.c_str(), p.target.c_str()) != 0) {
      error = SystemError("cannot write", p.output->path, errno);
      Discard(pending);
      return false;
    }
    p.temporary.clear();
  }
  return true;
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error) {
  return WriteOutputs({OutputFile{path, bytes}}, error);
}

std::optional<std::string> FindSameFile(const std::optional<NamedFile>& events,
                                        const std::vector<NamedFile>& outputs) {
  std::vector<Identity> ids;
  for (const NamedFile& output : outputs) ids.push_back(IdentityOf(output.path, STDOUT_FILENO));
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (Same(ids[i], ids[j])) {
        return Shown(outputs[i]) + " and " + Shown(outputs[j]) + " are the same file";
      }
    }
  }
  if (events) {
    const Identity input = IdentityOf(events->path, STDIN_FILENO);
    for (size_t i = 0; i < outputs.size(); ++i) {
      if (input.exists && input.regular && Same(input, ids[i])) {
        return Shown(outputs[i]) +
               (events->option == "--start" ? " is the start state (" : " is the events file (") +
               Shown(*events) + "); it would be overwritten";
      }
    }
  }
  return std::nullopt;
}

}  // namespace replay
