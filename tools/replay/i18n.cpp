// gettext where the build has it (HYPERCUBE_GETTEXT), else the messages as
// written; and CLI11's errors reworded.
#include "tools/replay/i18n.h"

#include <climits>
#include <clocale>
#include <string>

#include "tools/replay/events.h"

#if HYPERCUBE_GETTEXT
#include <libintl.h>
#include <unistd.h>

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

const char* TrCount(const char* one, const char* many, uint64_t count) {
#if HYPERCUBE_GETTEXT
  // ngettext's count is an unsigned long; a count beyond it takes the form
  // of many, as every language's rule gives for large numbers.
  const unsigned long n = count > ULONG_MAX ? ULONG_MAX : static_cast<unsigned long>(count);
  return dngettext(kTextDomain, one, many, n);
#else
  return count == 1 ? one : many;
#endif
}

std::string Say(const char* message, std::initializer_list<std::string_view> values) {
  return FillMessage(Tr(message), std::vector<std::string>(values.begin(), values.end()));
}

std::string Say(const char* message, const std::vector<std::string>& values) {
  return FillMessage(Tr(message), values);
}

std::string CommandLineError(const std::string& what, const std::vector<std::string>& unexpected) {
  const auto startsWith = [&](std::string_view start) { return what.rfind(start, 0) == 0; };
  if (startsWith("The following argument was not expected: ") ||
      startsWith("The following arguments were not expected: ")) {
    // An option the program does not have is named alone, without a value
    // given to it with '='; else the arguments, in the order given.
    for (const std::string& argument : unexpected) {
      if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
        const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        return Say(N_("unknown option: {1}"), {Printable(argument.substr(0, equals))});
      }
    }
    std::string arguments;
    for (const std::string& argument : unexpected) {
      arguments += (arguments.empty() ? "" : " ") + Printable(argument);
    }
    if (unexpected.empty()) arguments = Printable(what.substr(what.find(": ") + 2));
    return Say(
        unexpected.size() == 1 ? N_("unexpected argument: {1}") : N_("unexpected arguments: {1}"),
        {arguments});
  }
  if (startsWith("Could not convert: ")) {
    // "Could not convert: NAME = VALUE": the one number of the command line.
    const std::string rest = what.substr(std::string_view("Could not convert: ").size());
    const size_t equals = rest.find(" = ");
    if (equals != std::string::npos) {
      return Say(N_("{1} \"{2}\" is not an integer"),
                 {Printable(rest.substr(0, equals)), Printable(rest.substr(equals + 3))});
    }
  }
  // "NAME: 1 required TYPE missing", by the type the option's help names.
  struct Missing {
    std::string_view type;
    const char* said;
  };
  static const Missing kMissing[] = {
      {"FILE", N_("{1} needs a FILE")},
      {"STATE", N_("{1} needs a STATE")},
      {"CS", N_("{1} needs a number CS")},
  };
  for (const Missing& missing : kMissing) {
    const std::string end = ": 1 required " + std::string(missing.type) + " missing";
    if (what.size() > end.size() && what.compare(what.size() - end.size(), end.size(), end) == 0) {
      return Say(missing.said, {Printable(what.substr(0, what.size() - end.size()))});
    }
  }
  if (const size_t at = what.find(": At Most 1 required but received "); at != std::string::npos) {
    return Say(N_("{1} is given more than once"), {Printable(what.substr(0, at))});
  }
  return Printable(what);
}

}  // namespace replay
