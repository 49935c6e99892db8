// ConnectionSlot: the caller's line as the door I/O object sees it from the first moment.
// The door I/O object is built before the drop file says which connection carries the
// caller, so it talks to this slot, which forwards every port call to the connection set
// by start-up (a local "none" connection until then).
#pragma once

#include <memory>

#include "platform/connection.h"

namespace plim {

class ConnectionSlot : public Connection {
 public:
  ConnectionSlot() : current_(MakeNoConnection()) {}

  // Replaces the line; the slot owns it.
  void Set(std::unique_ptr<Connection> line) { current_ = line ? std::move(line) : MakeNoConnection(); }
  Connection& current() { return *current_; }

  ConnectionKind kind() const override { return current_->kind(); }
  Status Initialize() override { return current_->Initialize(); }
  void Deinitialize() override { current_->Deinitialize(); }
  bool Carrier() override { return current_->Carrier(); }
  bool DataReady() override { return current_->DataReady(); }
  void Send(std::string_view bytes) override { current_->Send(bytes); }
  int Receive() override { return current_->Receive(); }
  void PurgeInput() override { current_->PurgeInput(); }
  void PurgeOutput() override { current_->PurgeOutput(); }
  void FlushOutput() override { current_->FlushOutput(); }
  void SetDtr(bool raise) override { current_->SetDtr(raise); }
  std::string DriverInfo() override { return current_->DriverInfo(); }
  void SetSpeed(std::uint32_t baud, bool bnu) override { current_->SetSpeed(baud, bnu); }
  ChildStreams ForChild() const override { return current_->ForChild(); }

 private:
  std::unique_ptr<Connection> current_;
};

}  // namespace plim
