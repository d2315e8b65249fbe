// The messages of the renderer and of the batch tool in their user's
// language, through gettext: Spanish under a Spanish locale, English (the
// messages as written) otherwise. The catalogue is found below the
// program's own prefix (BIN/../share/locale), so a build folder, an
// installation in any prefix and the Debian package each use their own. The
// Windows and Node.js builds have no gettext and speak English. Words of the
// events format (scroll, SB_LINEDOWN, BAR) and the fields of the state file
// are never translated.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/messages.h"

namespace replay {

inline constexpr const char* kTextDomain = "hypercube-render";

// Takes the locale from the environment and opens the catalogue; once, at
// the start of main. Until then (and in programs that never call it) every
// message is English.
void StartTranslation();

// The message in the user's language.
const char* Tr(const char* message);

// N_ (viewer/messages.h) marks a message for the catalogue where it is
// defined; Tr() translates it where it is used.

// The message for `count` things, in the user's language: `one` or `many`
// in English, the language's own plural forms in a translation.
const char* TrCount(const char* one, const char* many, uint64_t count);

// The translated message with {1}, {2} ... replaced by `values`, in one
// pass (a value that holds "{2}" stays as it is).
std::string Say(const char* message, std::initializer_list<std::string_view> values);
std::string Say(const char* message, const std::vector<std::string>& values);

// A command-line parser's error (CLI11's English) in the user's language,
// the names and values it quotes shown through Printable: the kinds the
// renderer's command line meets; any other as it is.
// `unexpected` holds the arguments that the parser did not take, in order,
// for its error of arguments it did not expect.
std::string CommandLineError(const std::string& what, const std::vector<std::string>& unexpected);

}  // namespace replay
