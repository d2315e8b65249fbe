// The page side of the pose keeper, called from C++ (pose_page.cpp): the
// address fragment to start in, the line that says it was refused, and the
// address rewritten with the pose after every event.
mergeInto(LibraryManager.library, {
  hc_pose_fragment: function (buffer, size) {
    const fragment = Module.hcPose.fragment();
    if (lengthBytesUTF8(fragment) + 1 > size) return -1;
    return stringToUTF8(fragment, buffer, size);
  },
  hc_pose_refused: function (why) { Module.hcPose.refused(UTF8ToString(why)); },
  hc_pose_keep: function (pose) { Module.hcPose.keep(UTF8ToString(pose)); },
});
