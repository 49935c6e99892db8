/*
 * Keeps the names in the order added and formats them as the batch list; whether a file exists is
 * left to the caller's function.
 */
#include "transfer/send_list.h"

#include "transfer/protocol.h"

namespace plim {

bool SendList::Add(std::string_view name, char protocol,
                   const std::function<bool(std::string_view)>& file_exists) {
  // The limit follows the protocol passed now: with one name held, 'X' refuses another while 'Z'
  // still accepts.
  if (count() >= 1 && IsSingleFileProtocol(protocol)) return false;
  if (count() >= kMaxBatchFiles) return false;
  if (!file_exists(name)) return false;
  names_.emplace_back(name);
  return true;
}

std::string BatchListText(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) {
    out += n;
    out += "\r\n";
  }
  return out;
}

void SendList::RemoveMissing(const std::function<bool(std::string_view)>& file_exists) {
  std::erase_if(names_, [&](const std::string& n) { return !file_exists(n); });
}

}  // namespace plim
