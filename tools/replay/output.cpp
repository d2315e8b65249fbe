// Output files and PNG images. A file is written whole under a temporary name
// beside its target and renamed over it, so a failed write never leaves a
// half-written or emptied file behind. The PNG codec is png_libpng.cpp or png_stb.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/replay/replay.h"

namespace replay {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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

}  // namespace

bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error) {
  int code = 0;
  if (path == "-") {
    std::fflush(stdout);
    if (!WriteAll(STDOUT_FILENO, bytes, code)) {
      error = std::string("cannot write to standard output: ") + std::strerror(code);
      return false;
    }
    return true;
  }
  if (path.empty()) {
    error = "cannot write \"\": the file name is empty";
    return false;
  }

  std::string temporary;
  const int fd = OpenTemporary(path, temporary, code);
  if (fd < 0) {
    error = SystemError("cannot write", path, code);
    return false;
  }
  bool ok = WriteAll(fd, bytes, code);
  if (ok && ::fsync(fd) != 0) {
    code = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    code = errno;
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    code = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    error = SystemError("cannot write", path, code);
  }
  return ok;
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!EncodePng(image, bytes, error)) return false;
  return WriteOutput(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     error);
}

bool ReadPng(const std::string& path, Image& image, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = SystemError("cannot open", path, errno);
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  const bool failed = std::ferror(file) != 0;
  const int code = errno;
  std::fclose(file);
  if (failed) {
    error = SystemError("cannot read", path, code);
    return false;
  }
  if (!DecodePng(bytes, image, error)) {
    error = Quoted(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace replay
