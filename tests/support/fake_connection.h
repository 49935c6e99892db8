// FakeConnection: a recording connection for tests. It replays scripted input, captures
// every byte sent, counts the port calls, and can drop carrier on demand or once its input
// has been read.
#pragma once

#include <string>
#include <string_view>

#include "platform/connection.h"

namespace plim::test {

// Plays the caller's side of the line from memory. Type appends to a buffer that Receive reads
// through a moving position, and Send collects the door's bytes in output for the test to inspect.
// The public flags choose how the line fails, and carrier is shared by Carrier, Send and SetDtr,
// so a test may clear it at any moment.
class FakeConnection : public Connection {
 public:
  ConnectionKind kind() const override { return ConnectionKind::kStdio; }
  Status Initialize() override {
    ++initialize_calls;
    return initialize_fails ? Status::Io("no driver") : Status::Ok();
  }
  void Deinitialize() override { ++deinitialize_calls; }
  bool Carrier() override {
    ++carrier_calls;
    // Once dropped, carrier stays down until a test sets it again. With nothing queued and the
    // flag set, the first call already reports the loss.
    if (drop_when_drained && pos_ >= input_.size()) carrier = false;
    return carrier;
  }
  bool DataReady() override {
    ++status_calls;
    return pos_ < input_.size();
  }
  void Send(std::string_view bytes) override {
    ++send_calls;
    // Bytes sent after the drop are counted as a call but not recorded.
    if (carrier) output.append(bytes);
  }
  int Receive() override {
    ++receive_calls;
    if (pos_ >= input_.size()) return -1;
    // The cast keeps high bytes positive, so 0xFF comes back as 255 and not as the -1 that means
    // no data.
    return static_cast<unsigned char>(input_[pos_++]);
  }
  void PurgeInput() override {
    ++purge_input_calls;
    // By default a purge keeps the script, so keys typed ahead of a command survive it.
    if (purge_discards_input) pos_ = input_.size();
  }
  void PurgeOutput() override { ++purge_output_calls; }
  void FlushOutput() override { ++flush_calls; }
  void SetDtr(bool raise) override {
    dtr_log += raise ? '1' : '0';
    // Raising DTR again does not bring carrier back.
    if (!raise && dtr_drops_carrier) carrier = false;
  }
  std::string DriverInfo() override { return driver_info; }
  void SetSpeed(std::uint32_t baud, bool bnu) override {
    speed = baud;
    speed_bnu = bnu;
  }
  ChildStreams ForChild() const override {
    ChildStreams c;
    c.in_fd = 5;
    c.out_fd = 6;
    return c;
  }

  // Queues bytes the caller "types".
  void Type(std::string_view s) { input_.append(s); }
  std::size_t unread() const { return input_.size() - pos_; }
  // Takes the output captured so far.
  std::string TakeOutput() {
    std::string s;
    s.swap(output);
    return s;
  }

  bool carrier = true;
  bool drop_when_drained = false;
  bool dtr_drops_carrier = true;
  bool initialize_fails = false;
  bool purge_discards_input = false;
  std::string driver_info = "Fake Driver";
  std::string output;
  std::string dtr_log;
  std::uint32_t speed = 0;
  bool speed_bnu = false;
  int initialize_calls = 0, deinitialize_calls = 0, carrier_calls = 0, status_calls = 0;
  int send_calls = 0, receive_calls = 0, purge_input_calls = 0, purge_output_calls = 0;
  int flush_calls = 0;

 private:
  std::string input_;
  std::size_t pos_ = 0;
};

}  // namespace plim::test
