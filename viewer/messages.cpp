// The placeholders of a message filled in.
#include "viewer/messages.h"

std::string FillMessage(std::string_view text, const std::vector<std::string>& values) {
  std::string said;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
        text[i + 2] == '}') {
      const size_t index = static_cast<size_t>(text[i + 1] - '1');
      // With one value, "{2}" gives index 1 and fails this test; its brace is then copied as plain
      // text, and the next rounds copy the rest.
      if (index < values.size()) {
        said += values[index];
        i += 2;
        continue;
      }
    }
    said += text[i];
  }
  return said;
}
