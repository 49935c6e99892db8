/*
 * Checks the screen furniture of DoorIo (menu items, boxes, buttons, banner, status line) and the
 * opening and closing of the caller's line. The rig's constructor has already opened the port of a
 * remote caller, so tests start online and often call TakeOutput first to discard what was sent
 * before. One drawing call feeds both the connection and the console; the tests compare bytes on
 * the first and cells on the second. Console cells count from column 1, while the string from
 * RowText counts from 0.
 */
#include <gtest/gtest.h>

#include "door_io_rig.h"

namespace plim::test {
namespace {

TEST(FurnitureTest, MenuItemBytes) {
  IoRig rig;
  rig.conn.TakeOutput();
  rig.io->MenuItem('D', "Download");
  // Bold is sent once, in the first sequence; the later ones carry just the new foreground,
  // because bold is still in force.
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[1;34m[\x1b[33mD\x1b[34m]\x1b[35mDownload ");
  EXPECT_EQ(rig.console.RowText(1).substr(0, 12), "[D]Download ");
}

TEST(FurnitureTest, PressAnyKeyWaitsForOneKey) {
  IoRig rig;
  rig.conn.Type("xy");
  rig.io->PressAnyKey();
  // Two keys are typed and one must remain, which shows that the prompt takes a single key and
  // does not flush the rest.
  EXPECT_EQ(rig.conn.unread(), 1u);
  EXPECT_EQ(rig.console.RowText(1).substr(0, 33), "\xB0\xB1\xB2 Press Any Key To Continue \xB2\xB1\xB0");
}

TEST(FurnitureTest, DrawBoxFrameAndShadow) {
  IoRig rig;
  // The title takes row 2, the frame rows 3 to 5 in columns 2 to 8, and the shadow falls one
  // column right (9) and one row below (6).
  rig.io->DrawBox(2, 2, 8, 5, "T");
  EXPECT_EQ(rig.console.RowText(2).substr(1, 7), " T     ");
  EXPECT_EQ(rig.console.RowText(3).substr(1, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF\xDB");
  EXPECT_EQ(rig.console.RowText(4).substr(1, 8), "\xB3     \xB3\xDB");
  EXPECT_EQ(rig.console.RowText(5).substr(1, 8), "\xC0\xC4\xC4\xC4\xC4\xC4\xD9\xDB");
  // The string index 2 is column 3, still blank; the six half blocks fill columns 4 to 9 and
  // column 10 is blank again.
  EXPECT_EQ(rig.console.RowText(6).substr(2, 8), " " + std::string(6, '\xDF') + " ");  // columns x1+2..x2+1
  EXPECT_EQ(rig.console.cell(2, 2).attr, 0x3F);                                        // title
  EXPECT_EQ(rig.console.cell(2, 3).attr, 0x19);                                        // light frame
  EXPECT_EQ(rig.console.cell(8, 3).attr, 0x10);                                        // dark frame
  EXPECT_EQ(rig.console.cell(9, 3).attr, 0x08);                                        // shadow
  EXPECT_EQ(rig.console.cell(3, 5).attr, 0x10);                                        // bottom line is dark
  EXPECT_EQ(rig.console.attr(), 0x07);
}

// A box down to row 24 (the area list) has its shadow on row 25: the caller gets it, the
// sysop's status line there stays whole.
TEST(FurnitureTest, ShadowOnTheStatusLineRowLeavesTheStatusLine) {
  IoRig rig;
  rig.io->DrawStatusLine();
  const std::string status = rig.console.RowText(25);
  rig.conn.TakeOutput();
  rig.io->DrawBox(2, 2, 78, 24, "Choosing Message Bases");
  EXPECT_EQ(rig.console.RowText(25), status);
  EXPECT_NE(rig.conn.TakeOutput().find("\x1b[25;4H"), std::string::npos);  // the caller's shadow row
  rig.io->RemoveStatusLine();
  rig.io->DrawBox(2, 2, 78, 24, "Choosing Message Bases");
  // Index 3 is column 4, the same x1+2 at which the caller's shadow row started above.
  EXPECT_EQ(rig.console.RowText(25).substr(3, 4), std::string(4, '\xDF'));  // no status line: drawn
}

TEST(FurnitureTest, DrawButton) {
  IoRig rig;
  rig.io->DrawButton(3, 4, 'Q', "Quit");
  // The face is seven cells, columns 3 to 9: blank, key, the whole label, blank. Column 10 holds
  // the shadow's half block, and the row below repeats the shadow one column to the right, in
  // columns 4 to 10.
  EXPECT_EQ(rig.console.RowText(4).substr(2, 8), " QQuit \xDC");
  EXPECT_EQ(rig.console.RowText(5).substr(3, 7), std::string(7, '\xDF'));
  EXPECT_EQ(rig.console.cell(3, 4).attr, 0x74);
  EXPECT_EQ(rig.console.cell(5, 4).attr, 0x70);
  EXPECT_EQ(rig.console.cell(10, 4).attr, 0x10);
}

TEST(FurnitureTest, ShowBannerLines) {
  IoRig rig;
  rig.io->SetProgramIdentity("Plim Door", "Offline mail", "Notice");
  rig.io->ShowBanner();
  EXPECT_EQ(rig.console.RowText(1).substr(0, 79), std::string(79, '\xC4'));
  EXPECT_EQ(rig.console.RowTextTrimmed(2), "Plim Door");
  EXPECT_EQ(rig.console.RowTextTrimmed(3), "Offline mail");
  EXPECT_EQ(rig.console.RowTextTrimmed(4), "Notice");
  // The title is coloured by character: the first letter, the second letter and the blank between
  // the words (column 5) have different attributes.
  EXPECT_EQ(rig.console.cell(1, 2).attr, 0x0F);
  EXPECT_EQ(rig.console.cell(2, 2).attr, 0x0B);
  EXPECT_EQ(rig.console.cell(5, 2).attr, 0x09);
}

TEST(CommTest, SecondOpenWithoutCloseDoesNothing) {
  IoRig rig;
  // The count is taken after the rig's own open, so the call below is the second one and must
  // leave it unchanged.
  const int inits = rig.conn.initialize_calls;
  EXPECT_FALSE(rig.io->OpenComm());
  EXPECT_EQ(rig.conn.initialize_calls, inits);
  rig.io->CloseComm();
  EXPECT_FALSE(rig.user.online);
  EXPECT_TRUE(rig.io->OpenComm());
  EXPECT_TRUE(rig.user.online);
}

TEST(CommTest, OpenWithoutCarrierIsFalse) {
  IoRig rig;
  rig.io->CloseComm();
  rig.conn.carrier = false;
  EXPECT_FALSE(rig.io->OpenComm());
  // The port counts as open although the call answered false; comm_open and online are separate
  // states.
  EXPECT_TRUE(rig.user.comm_open);
  EXPECT_FALSE(rig.user.online);
}

TEST(CommTest, DriverThatCannotStartIsFatal) {
  IoRig rig;
  rig.io->CloseComm();
  rig.conn.initialize_fails = true;
  // The failure ends the program with code 1 instead of returning false as a missing carrier does,
  // so the call has to run inside ExitCodeOf.
  EXPECT_EQ(ExitCodeOf([&] { rig.io->OpenComm(); }), 1);
}

TEST(CommTest, LocalSessionMakesNoDriverCalls) {
  IoRig rig(false);
  EXPECT_TRUE(rig.io->OpenComm());
  EXPECT_TRUE(rig.io->CarrierPresent());
  rig.io->PurgeInput();
  rig.io->PurgeOutput();
  rig.io->CloseComm();
  EXPECT_EQ(rig.conn.initialize_calls + rig.conn.deinitialize_calls + rig.conn.carrier_calls +
                rig.conn.purge_input_calls + rig.conn.purge_output_calls,
            0);
}

TEST(CommTest, BnuInAnyCaseMarksTheDriver) {
  IoRig rig;
  rig.conn.driver_info = "bnu 1.70 serial driver";
  rig.io->IdentifyDriver();
  EXPECT_TRUE(rig.io->driver_is_bnu());
  // Identifying again must clear the flag as well as set it.
  rig.conn.driver_info = "X00";
  rig.io->IdentifyDriver();
  EXPECT_FALSE(rig.io->driver_is_bnu());
}

TEST(CommTest, ChildConnectionComesFromTheConnection) {
  IoRig rig;
  EXPECT_EQ(rig.io->ChildConnection().in_fd, 5);
  EXPECT_EQ(rig.io->ChildConnection().out_fd, 6);
}

}  // namespace
}  // namespace plim::test
