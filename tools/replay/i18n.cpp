// gettext where the build has it (HYPERCUBE_GETTEXT), else the messages as
// written.
#include "tools/replay/i18n.h"

#include <clocale>
#include <string>

#if HYPERCUBE_GETTEXT
#include <libintl.h>
#include <unistd.h>

#include <climits>
#include <sys/stat.h>
#endif

namespace replay {

namespace {

#if HYPERCUBE_GETTEXT
// share/locale beside the folder of the running program, when it is there;
// else the folder the build installs into.
std::string CatalogueFolder() {
  std::string program(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
  if (length > 0) {
    program.resize(static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    const std::string folder = program.substr(0, slash == std::string::npos ? 0 : slash);
    const std::string locale = folder + "/../share/locale";
    struct stat info {};
    if (::stat(locale.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return locale;
  }
  return HYPERCUBE_LOCALEDIR;
}
#endif

}  // namespace

void StartTranslation() {
#if HYPERCUBE_GETTEXT
  std::setlocale(LC_ALL, "");
  // Numbers and the like stay as the formats write them, whatever the
  // locale: only the messages are translated.
  std::setlocale(LC_NUMERIC, "C");
  bindtextdomain(kTextDomain, CatalogueFolder().c_str());
#endif
}

const char* Tr(const char* message) {
#if HYPERCUBE_GETTEXT
  return dgettext(kTextDomain, message);
#else
  return message;
#endif
}

std::string Say(const char* message, std::initializer_list<std::string_view> values) {
  const std::string_view text = Tr(message);
  std::string said;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
        text[i + 2] == '}') {
      const size_t index = static_cast<size_t>(text[i + 1] - '1');
      if (index < values.size()) {
        said.append(values.begin()[index]);
        i += 2;
        continue;
      }
    }
    said += text[i];
  }
  return said;
}

std::string CommandLineError(const std::string& what) {
  struct Kind {
    std::string_view start;  // the message up to the names it gives
    std::string_view end;
    const char* said;
  };
  static const Kind kKinds[] = {
      {"The following argument was not expected: ", "", N_("unexpected argument: {1}")},
      {"The following arguments were not expected: ", "", N_("unexpected arguments: {1}")},
      {"", ": 1 required FILE missing", N_("{1} needs a FILE")},
      {"", ": At Most 1 required but received ", N_("{1} is given more than once")},
  };
  for (const Kind& kind : kKinds) {
    if (what.rfind(kind.start, 0) != 0) continue;
    if (kind.end.empty()) return Say(kind.said, {std::string_view(what).substr(kind.start.size())});
    const size_t at = what.find(kind.end);
    if (at != std::string::npos) return Say(kind.said, {std::string_view(what).substr(0, at)});
  }
  return what;
}

}  // namespace replay
