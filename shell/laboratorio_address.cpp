// The Laboratorio page's address: the configured one, or the page that was
// installed (or built) beside the running program, found at run time so that
// one build serves its build folder, any installation prefix and the zip.
#include "shell/laboratorio_address.h"

#include <filesystem>
#include <system_error>

#include "platform/framework.h"
#include "res/settings.h"

namespace {

// A path as the path part of a file: URL; '/' separators already.
std::string UrlPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  static const std::string kEscaped = " \"#%&<>?[\\]^`{|}";
  std::string url;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || kEscaped.find(c) != std::string::npos) {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xf];
    } else {
      url += c;
    }
  }
  return url;
}

std::string PosixAddress(const std::string& programFile) {
  namespace fs = std::filesystem;
  if (!programFile.empty() && programFile.front() == '/') {
    const fs::path page =
        (fs::path(programFile).parent_path() / HYPERCUBE_LABORATORIO_FROM_PROGRAM).lexically_normal();
    std::error_code error;
    if (fs::is_regular_file(page, error)) return "file://" + UrlPath(page.string());
  }
  return "file://" + UrlPath(HYPERCUBE_LABORATORIO_INSTALLED);
}

std::string WindowsAddress(const std::string& programFile) {
  std::string path = programFile;
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::size_t slash = path.rfind('/');
  // The zip's layout: the page's folder beside hypercube.exe.
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
         "laboratorio/index.html";
  // "//server/share/..." names its host after "file:"; "C:/..." gets the
  // empty host.
  if (path.rfind("//", 0) == 0) return "file:" + UrlPath(path);
  return "file:///" + UrlPath(path);
}

}  // namespace

std::string LaboratorioAddress(const std::string& programFile, ProgramPaths paths, const std::string& homeUrl) {
  if (!homeUrl.empty()) return homeUrl;
  return paths == ProgramPaths::kWindows ? WindowsAddress(programFile) : PosixAddress(programFile);
}

std::string LaboratorioAddress() {
  // Decided at compile time where an address is configured, so that a build
  // with one (the web page's) carries no file-system code for the other case.
  if (HYPERCUBE_HOME_URL[0] != '\0') return HYPERCUBE_HOME_URL;
#ifdef _WIN32
  return LaboratorioAddress(AfxGetProgramFile(), ProgramPaths::kWindows, HYPERCUBE_HOME_URL);
#else
  return LaboratorioAddress(AfxGetProgramFile(), ProgramPaths::kPosix, HYPERCUBE_HOME_URL);
#endif
}
