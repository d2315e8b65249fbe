// The program's compiled resources as the backends that embed them (Qt, none,
// the browser) read them: parsed once from the embedded .res image. The same
// library defines CString::LoadString over its string table for them.
#pragma once

#include "platform/resources/resource_file.h"

namespace resources {

// Throws ResourceError when the embedded image is damaged.
const ResourceFile& EmbeddedResources();

// The size of an icon on these backends (SM_CXICON, SM_CYICON), the only
// size the program's icon group holds at more than one depth.
inline constexpr int kIconSize = 32;

// The image of an icon group that an icon of kIconSize shows: the one with
// the most colours among those of that size, else the group's first; null for
// a group without images.
const IconImage* IconImageFor(const IconGroup& group);

}  // namespace resources
