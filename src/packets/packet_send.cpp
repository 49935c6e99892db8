#include "packets/packet_send.h"

#include "platform/file.h"

namespace plim {

bool SendPacket(const std::string& archive_path, bool online, const SendFileFunction& send_file) {
  if (!online || !IsRegularFile(archive_path) || !send_file) return false;
  return send_file(archive_path);
}

}  // namespace plim
