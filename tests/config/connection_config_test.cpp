/*
 * Checks that connection settings are read from INI text whatever the key's letter case, with
 * blanks allowed around the equals sign.
 */
#include "config/connection_config.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

TEST(ConnectionConfigTest, ReadsTheKeys) {
  const ConnectionConfig c = ParseConnectionConfig(
      "[Door]\r\nconnection = Serial\r\nTELNET=yes\r\nComDevice=/dev/ttyUSB0\r\nComDevice2=/dev/ttyS5\r\n"
      "; comment\r\nLocalConsole=/dev/pts/9\r\n");
  EXPECT_EQ(c.choice, ConnectionChoice::kSerial);
  EXPECT_EQ(c.telnet, 1);
  EXPECT_EQ(c.DeviceForPort(1), "/dev/ttyUSB0");
  EXPECT_EQ(c.DeviceForPort(2), "/dev/ttyS5");
  EXPECT_EQ(c.local_console, "/dev/pts/9");
  // Keys count even without a section header; an unknown connection falls back to kAuto, and a
  // telnet of -1 means not set.
  const ConnectionConfig d = ParseConnectionConfig("LocalConsole=None\nConnection=bogus\n");
  EXPECT_EQ(d.choice, ConnectionChoice::kAuto);
  EXPECT_EQ(d.local_console, "");
  EXPECT_EQ(d.telnet, -1);
}

}  // namespace
}  // namespace plim
