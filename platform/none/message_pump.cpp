// The modal loop over the posted messages.
#include "platform/none/message_pump.h"

#include <algorithm>

namespace fwpump {

void MessagePump::Forget(HWND window) {
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                               [window](const Message& m) { return m.window == window; }),
                posted_.end());
}

void MessagePump::DeliverPending() {
  for (;;) {
    if (!posted_.empty()) {
      // Copied and removed before delivery, because the handler may post more or run a nested loop
      // on this same queue.
      const Message next = posted_.front();
      posted_.pop_front();
      Deliver(next);
    } else if (!DeliverPaint()) {
      return;
    }
  }
}

bool MessagePump::Run(const std::function<bool()>& done) {
  // Asked before each delivery, so messages left when the dialog ends stay queued for an outer
  // loop or Forget.
  while (!done()) {
    if (!posted_.empty()) {
      const Message next = posted_.front();
      posted_.pop_front();
      Deliver(next);
      continue;
    }
    if (DeliverPaint()) continue;
    // The idle handler may have ended the dialog while returning false.
    if (!Wait()) return done();
  }
  return true;
}

}  // namespace fwpump
