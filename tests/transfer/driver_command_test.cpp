/*
 * Checks the exact text of the command line the door hands to its transfer driver. Line settings
 * and a protocol letter give the leading switches, helper functions give the file arguments, and
 * DriverCommandLine joins both with the optional extras. Blanks and order are part of the expected
 * strings.
 */
#include "transfer/driver_command.h"

#include <gtest/gtest.h>

#include "transfer/protocol.h"

namespace plim {
namespace {

DriverLineSettings Line(std::uint32_t baud, std::uint32_t port, std::uint32_t comm_type) {
  DriverLineSettings l;
  l.baud = baud;
  l.com_port = port;
  l.comm_type = comm_type;
  return l;
}

TEST(DriverCommandTest, SwitchesPerProtocolAndDriverKind) {
  struct Case {
    DriverLineSettings line;
    char protocol;
    const char* expected;
  } cases[] = {
      {Line(19200, 1, 0), 'Z', "/B19200 /C1 /D2 /Z "}, {Line(19200, 1, 0), 'Y', "/B19200 /C1 /D2 /Y "},
      {Line(19200, 1, 0), 'G', "/B19200 /C1 /D2 /G "}, {Line(2400, 2, 0), 'X', "/B2400 /C2 /D2 /X "},
      {Line(2400, 2, 0), '1', "/B2400 /C2 /D2 /K "},   {Line(38400, 1, 1), 'Z', "/B38400 /C1 /D1 /Z "},
      {Line(38400, 4, 2), 'Z', "/B38400 /C4 /D3 /Z "}, {Line(9600, 1, 0), 'L', "/B9600 /C1 /D2 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DriverSwitches(c.line, c.protocol), c.expected) << c.protocol;
  }
}

TEST(DriverCommandTest, DriverOptionPutsPortBaseAndIrqBetweenPortAndDriverKind) {
  DriverLineSettings l = Line(19200, 2, 0);
  l.driver_option = true;
  l.port_base = "02F8";
  l.irq = 3;
  EXPECT_EQ(DriverSwitches(l, 'Z'), "/B19200 /C2 /H02F8 /I3 /D2 /Z ");
}

TEST(DriverCommandTest, TransferArguments) {
  EXPECT_EQ(SendOneArguments("BBS.QWK"), "/F=BBS.QWK ");
  EXPECT_EQ(SendBatchArguments(), "/L=BATCH.LST ");
  // The directory is upper-cased and ends in exactly one backslash, added when absent and not
  // doubled when present. Forward slashes inside the path stay, so /srv/bbs becomes /SRV/BBS\.
  EXPECT_EQ(ReceiveArguments("c:\\plim\\up"), "/R=C:\\PLIM\\UP\\");
  EXPECT_EQ(ReceiveArguments("c:\\plim\\up\\"), "/R=C:\\PLIM\\UP\\");
  EXPECT_EQ(ReceiveArguments("/srv/bbs"), "/R=/SRV/BBS\\");
}

TEST(DriverCommandTest, BatchSendExampleLine) {
  std::string args = SendBatchArguments() + std::string(kSendSwitch);
  EXPECT_EQ(DriverCommandLine(Line(19200, 1, 0), 'Z', args, {}), "/B19200 /C1 /D2 /Z /L=BATCH.LST /S ");
}

TEST(DriverCommandTest, ExtrasFollowTheArgumentsEachWithOneBlank) {
  DriverExtras e;
  e.xmodem_name = "BBS.REP";
  e.seconds_left = 1234;
  e.telnet = true;
  e.serial_device = "/dev/ttyS1";
  // The receive argument has no blank at its end, while the "/F=A.QWK /S " below has one; both
  // must end up with a single blank before the first extra. Extras left unset add nothing.
  EXPECT_EQ(DriverCommandLine(Line(19200, 1, 0), 'X', ReceiveArguments("/srv/up"), e),
            "/B19200 /C1 /D2 /X /R=/SRV/UP\\ /N=BBS.REP /W=1234 /T /P=/dev/ttyS1 ");
  DriverExtras time_only;
  time_only.seconds_left = -5;  // an exhausted time limit never gives a negative limit
  EXPECT_EQ(DriverCommandLine(Line(19200, 1, 0), 'Z', "/F=A.QWK /S ", time_only),
            "/B19200 /C1 /D2 /Z /F=A.QWK /S /W=0 ");
}

}  // namespace
}  // namespace plim
