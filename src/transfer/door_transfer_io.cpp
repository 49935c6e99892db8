/*
 * Copies the door's own data into the structs the transfer code takes: the connection a child
 * process inherits, the node's driver options, and the paths and driver search.
 */
#include "transfer/door_transfer_io.h"

namespace plim {

ChildConnection DoorTransferIo::ConnectionForChild() {
  ChildStreams streams = io_.ChildConnection();
  ChildConnection c;
  c.in_fd = streams.in_fd;
  c.out_fd = streams.out_fd;
  c.telnet = streams.telnet;
  c.serial_device = streams.serial_device;
  return c;
}

NodeDriverOptions NodeDriverOptionsFrom(const NodeControl& node) {
  NodeDriverOptions o;
  // Any non-zero option value turns the /H and /I switches on.
  o.driver_option = node.transfer_option != 0;
  o.port_base = node.port_base;
  o.irq = node.irq;
  return o;
}

TransferSettings TransferSettingsFrom(FileSystem& fs, const DoorConfig& config) {
  TransferSettings s;
  s.local_destination = config.dst_path;
  s.paths = config.drives;
  s.driver_search = DoorDriverSearch(fs);
  return s;
}

}  // namespace plim
