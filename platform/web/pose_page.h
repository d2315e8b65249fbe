// The web page keeps the viewer's pose in its address (pose_page.cpp).
#pragma once

namespace webfw {

// Makes the page's address the platform's PoseKeeper; called before the
// application starts.
void KeepPoseInTheAddress();

}  // namespace webfw
