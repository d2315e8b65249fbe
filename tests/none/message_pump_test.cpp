// The posted-message loop on its own: the order it delivers in, what it does
// with nothing left to deliver, the messages of a window that is gone, and a
// flood beyond its limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/none/message_pump.h"

namespace {

HWND Window(std::uintptr_t n) { return reinterpret_cast<HWND>(n); }

// A pump that writes down what it delivers: "p" for a paint, else the message
// number; `paints` pending paints, and `more` batches Wait() posts before it
// says nothing more will come.
class RecordingPump final : public fwpump::MessagePump {
 public:
  std::vector<std::string> delivered;
  int paints = 0;
  int more = 0;
  int waits = 0;
  UINT endOn = 0;  // a message that ends the loop
  bool ended = false;

 protected:
  void Deliver(const fwpump::Message& m) override {
    delivered.push_back(std::to_string(m.message));
    if (endOn != 0 && m.message == endOn) ended = true;
  }
  bool DeliverPaint() override {
    if (paints == 0) return false;
    --paints;
    delivered.push_back("p");
    return true;
  }
  bool Wait() override {
    ++waits;
    if (more == 0) return false;
    --more;
    Post({Window(1), 100u + static_cast<UINT>(more), 0, 0});
    return true;
  }
};

TEST(MessagePump, PostedMessagesComeInOrderAndPaintsAfterThem) {
  RecordingPump pump;
  pump.paints = 2;
  pump.Post({Window(1), 1, 0, 0});
  pump.Post({Window(2), 2, 0, 0});
  pump.Post({Window(1), 3, 0, 0});
  pump.DeliverPending();
  EXPECT_EQ(pump.delivered, (std::vector<std::string>{"1", "2", "3", "p", "p"}));
  EXPECT_EQ(pump.waits, 0) << "delivering what is pending never waits";
  EXPECT_FALSE(pump.HasPosted());
}

TEST(MessagePump, RunWaitsForMoreAndReturnsFalseWhenNoneWillCome) {
  RecordingPump pump;
  pump.more = 2;
  pump.paints = 1;
  EXPECT_FALSE(pump.Run([&] { return pump.ended; }));
  EXPECT_EQ(pump.delivered, (std::vector<std::string>{"p", "101", "100"}));
  EXPECT_EQ(pump.waits, 3);
}

TEST(MessagePump, RunEndsAfterTheMessageThatEndsItAndLeavesTheRestPosted) {
  RecordingPump pump;
  pump.endOn = 7;
  pump.Post({Window(1), 7, 0, 0});
  pump.Post({Window(1), 8, 0, 0});
  EXPECT_TRUE(pump.Run([&] { return pump.ended; }));
  EXPECT_EQ(pump.delivered, (std::vector<std::string>{"7"}));
  EXPECT_TRUE(pump.HasPosted()) << "the outer loop delivers what is left";
  EXPECT_TRUE(pump.Run([] { return true; })) << "a loop already done delivers nothing";
  EXPECT_EQ(pump.delivered.size(), 1u);
}

TEST(MessagePump, TheMessagesOfAForgottenWindowAreDropped) {
  RecordingPump pump;
  pump.Post({Window(1), 1, 0, 0});
  pump.Post({Window(2), 2, 0, 0});
  pump.Post({Window(1), 3, 0, 0});
  pump.Forget(Window(1));
  pump.DeliverPending();
  EXPECT_EQ(pump.delivered, (std::vector<std::string>{"2"}));
}

TEST(MessagePump, AFloodIsRefusedBeyondTheLimitAndWhatWaitsStillComes) {
  RecordingPump pump;
  int accepted = 0;
  for (int i = 0; i < 1000000; ++i) accepted += pump.Post({Window(1), 7, 0, 0}) ? 1 : 0;
  EXPECT_EQ(accepted, static_cast<int>(fwpump::MessagePump::kLimit));
  EXPECT_EQ(fwpump::MessagePump::kLimit, 10000u);
  pump.DeliverPending();
  EXPECT_EQ(pump.delivered.size(), fwpump::MessagePump::kLimit);
  // Emptied, the queue takes messages again.
  EXPECT_TRUE(pump.Post({Window(1), 8, 0, 0}));
  pump.DeliverPending();
  EXPECT_EQ(pump.delivered.back(), "8");
}

}  // namespace
