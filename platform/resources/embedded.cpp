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

const IconImage* IconImageFor(const IconGroup& group) {
  const IconImage* best = nullptr;
  for (const IconImage& image : group.images) {
    if (image.pixels.width == kIconSize && image.pixels.height == kIconSize &&
        (best == nullptr || image.bitCount > best->bitCount)) {
      best = &image;
    }
  }
  if (best == nullptr && !group.images.empty()) best = &group.images.front();
  return best;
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

// Nothing but the icon's size is asked of the system's metrics.
int CWnd::GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
      return resources::kIconSize;
    default:
      return 0;
  }
}
