// Messages for the user in English, the form in which the viewer's checks
// give them: the tools translate them where they print them (the viewer
// itself calls no translation library). N_ marks a message for the
// translators' catalogue (xgettext --keyword=N_) and is the message itself;
// {1}, {2} ... stand for the values it names (a field's value, a count),
// so that a translation may put them where its own sentence needs them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#define N_(message) message

// `text` with {1}, {2} ... replaced by `values`, in one pass (a value that
// holds "{2}" stays as it is; a placeholder without a value stays too).
std::string FillMessage(std::string_view text, const std::vector<std::string>& values);
