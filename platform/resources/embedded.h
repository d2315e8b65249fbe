// The program's compiled resources as the backends that embed them (Qt, none,
// the browser) read them: parsed once from the embedded .res image. The same
// library defines CString::LoadString over its string table for them.
#pragma once

#include "platform/resources/resource_file.h"

namespace resources {

// Throws ResourceError when the embedded image is damaged.
const ResourceFile& EmbeddedResources();

}  // namespace resources
