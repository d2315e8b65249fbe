// AfxGetProgramFile: the running program's own file, the one piece of the
// framework layer that is the same for every toolkit and differs only by
// operating system.
#include "platform/framework.h"

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

#include <string>
#include <vector>

std::string AfxGetProgramFile() {
#if defined(_WIN32)
  // In the process's code page, as every narrow text of the program is.
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) return std::string(path.data(), length);
    if (path.size() >= 32768) return std::string();
    path.resize(path.size() * 2);
  }
#elif defined(__EMSCRIPTEN__)
  return std::string();  // a page has no file of its own
#else
  std::vector<char> path(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return std::string();
    if (static_cast<std::size_t>(length) < path.size()) return std::string(path.data(), static_cast<std::size_t>(length));
    if (path.size() >= 65536) return std::string();
    path.resize(path.size() * 2);
  }
#endif
}
