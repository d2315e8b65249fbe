// The posted messages of the one user-interface thread and the modal loop that
// delivers them, with no toolkit underneath: for a backend whose platform has
// no message queue of its own (none, the browser).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/core/dialog.h"
#include "platform/framework.h"

namespace fwpump {

struct Message {
  HWND window;
  UINT message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

// One queue per thread; every modal loop running on it delivers from it, so a
// message posted to a dialog under a nested modal dialog still arrives, as it
// does on Win32.
class MessagePump {
 public:
  virtual ~MessagePump() = default;

  static constexpr std::size_t kLimit = dlgcore::kPostedMessageLimit;

  // Queues a message; false (and dropped) when kLimit of them wait already.
  bool Post(const Message& message) {
    if (posted_.size() >= kLimit) return false;
    posted_.push_back(message);
    return true;
  }
  bool HasPosted() const { return !posted_.empty(); }
  // Drops the posted messages of a window that is gone.
  void Forget(HWND window);

  // Runs until `done()` holds. Each turn delivers the oldest posted message;
  // with none posted, one pending paint (paints come after input, as the
  // platform's synthesised WM_PAINT does); with neither, asks Wait() for more.
  // Returns false when Wait() says nothing more will come, with done() still
  // false.
  bool Run(const std::function<bool()>& done);
  // Delivers every posted message and pending paint now, without waiting for
  // more: what a turn of the loop does before it would wait.
  void DeliverPending();

 protected:
  virtual void Deliver(const Message& message) = 0;
  // Delivers one WM_PAINT of a window that needs one; false when none does.
  virtual bool DeliverPaint() = 0;
  // Called with nothing to deliver: waits until something may have been
  // posted, and returns false when nothing ever will be.
  virtual bool Wait() = 0;

 private:
  std::deque<Message> posted_;
};

}  // namespace fwpump
