// The caller's line for the adapter: the inherited standard input/output (put into raw mode
// while the transfer runs when it is a terminal), or a serial device opened by name and set
// to raw 8N1 at the given speed with hardware flow control.
#pragma once

#include <memory>
#include <string>

namespace plim::pdrive {

class Line {
 public:
  virtual ~Line() = default;
  virtual int in_fd() const = 0;
  virtual int out_fd() const = 0;
};

// The inherited descriptors 0 and 1; terminal settings are restored when destroyed.
std::unique_ptr<Line> OpenInheritedLine();
// A serial device; nullptr (and `error` set) when it cannot be opened.
std::unique_ptr<Line> OpenSerialLine(const std::string& device, unsigned baud, std::string& error);

}  // namespace plim::pdrive
