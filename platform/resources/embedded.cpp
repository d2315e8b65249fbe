// The embedded resources, and the string table lookup of the framework layer
// for every backend that embeds them.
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
