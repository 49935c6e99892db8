/*
 * Checks when a packet archive is handed to the transfer callback, using a recording lambda and a
 * real temporary directory.
 */
#include "packets/packet_send.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim::test {
namespace {

TEST(SendPacketTest, SendsOnlyAnExistingArchiveToACallerOnLine) {
  TempDir dir;
  dir.Write("BBS.QWK", "archive");
  std::vector<std::string> sent;
  auto send = [&](const std::string& name) {
    sent.push_back(name);
    return true;
  };
  EXPECT_TRUE(SendPacket(HostFileSystem(), dir.Sub("BBS.QWK"), true, send));
  EXPECT_FALSE(SendPacket(HostFileSystem(), dir.Sub("BBS.QWK"), false, send));
  EXPECT_FALSE(SendPacket(HostFileSystem(), dir.Sub("MISSING.QWK"), true, send));
  // One name after three calls shows that the off-line caller and the missing file never reached
  // the callback.
  EXPECT_EQ(sent, (std::vector<std::string>{dir.Sub("BBS.QWK")}));
  // A failed transfer becomes the result of the whole call.
  EXPECT_FALSE(
      SendPacket(HostFileSystem(), dir.Sub("BBS.QWK"), true, [](const std::string&) { return false; }));
}

}  // namespace
}  // namespace plim::test
