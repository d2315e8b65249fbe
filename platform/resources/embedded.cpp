// The embedded resources, and what the framework layer reads from them for
// every backend that embeds them: the string table lookup and the icon size.
#include "platform/resources/embedded.h"

#include <cstdio>
#include <span>

#include "platform/framework.h"
#include "res/embedded_resources.h"

namespace resources {

const ResourceFile& EmbeddedResources() {
  static const ResourceFile file = ResourceFile::Parse(
      std::span<const std::uint8_t>(EmbeddedResourceData(), EmbeddedResourceSize()));
  return file;
}

}  // namespace resources

BOOL CString::LoadString(UINT id) {
  try {
    const auto text = resources::EmbeddedResources().findString(static_cast<std::uint16_t>(id));
    if (!text) {
      Empty();
      return FALSE;
    }
    text_ = resources::ToUtf8(*text);
    return TRUE;
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    Empty();
    return FALSE;
  }
}

// The program's icons are 32 x 32, the only size its icon group holds; nothing
// else of the system's metrics is asked for.
int CWnd::GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    default:
      return 0;
  }
}
