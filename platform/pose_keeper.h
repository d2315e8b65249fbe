// Where a platform keeps the viewer's pose beyond the window: the web page
// holds it in its address, so that a link opens the viewer in a pose. The
// desktop platforms keep none, and there the dialog is the dialog alone.
#pragma once

#include <string>

class PoseKeeper {
 public:
  virtual ~PoseKeeper() = default;
  // The pose the program is to start in, as the address carries it (a saved
  // state's link form); empty to start as the dialog opens.
  virtual std::string StartPose() = 0;
  // The start pose was refused and the dialog opens as always: why, for the
  // page to say.
  virtual void StartPoseRefused(const std::string& why) = 0;
  // The pose after the dialog has started or handled an event.
  virtual void Keep(const std::string& pose) = 0;
};

// The platform's keeper, set by its entry point; null where there is none.
inline PoseKeeper*& AfxPoseKeeper() {
  static PoseKeeper* keeper = nullptr;
  return keeper;
}
