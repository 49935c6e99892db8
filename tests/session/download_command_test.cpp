// The download command: its questions, every way it ends, and where the caller's last-read
// pointers are afterwards (moved only when the packet arrived).
#include "session/download_command.h"

#include <gtest/gtest.h>

#include "session/download_rig.h"

namespace plim::test {
namespace {

// Area 1 Local: 4 public. Area 2 Muffin: 20 echo. Area 3 Staff: level 30 only.
const char kBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
class Privil 30
area Local
  access Normal
  attr public private
  messages 4 public
area Muffin
  access Normal
  tag MUFFIN
  attr public echo
  messages 20 echo
area Staff
  access Privil
  attr public
  messages 3 public
)";

// Areas 1 and 2 are tagged, so a scan of all bases finds 4 + 20 = 24 new messages. Tests queue the
// caller's keys first, then run the command with a recording runner in place of real programs. Run
// gives -1 when the command returned and otherwise the exit code of the ended process.
class DownloadCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Build(kBbs);
    rig.session->caller_settings.SetTagged(1, true);
    rig.session->caller_settings.SetTagged(2, true);
    rig.Output();
    // A file outside the work directory: emptying the wrong directory would take it, and
    // ExpectCleanedUp looks for it.
    ASSERT_TRUE(WriteWholeFile(JoinPath(rig.start(), "keep.txt"), Bytes{'k'}).ok());
  }
  // A send step that records the name and answers `ok`.
  SendFileFunction Send(bool ok) {
    // The name is recorded before the answer, so a refused send is listed too and an empty list
    // means the step was not reached. The function keeps `this` and must not outlive the test.
    return [this, ok](const std::string& name) {
      sent_names.push_back(name);
      return ok;
    };
  }
  // Pointers start at 0 in the fresh base, so 0 means that nothing moved them.
  void ExpectPointersUnmoved() {
    EXPECT_EQ(rig.LastRead(1), 0u);
    EXPECT_EQ(rig.LastRead(2), 0u);
  }
  void ExpectCleanedUp() {
    EXPECT_TRUE(rig.WorkFiles().empty());
    EXPECT_TRUE(IsRegularFile(JoinPath(rig.start(), "keep.txt")));
    EXPECT_EQ(rig.session->area().current_area_number(), 1);
  }
  DownloadRig rig;
  std::vector<std::string> sent_names;
};

TEST(ParseBaseNumberTest, OnlyNumbersOfAnArea) {
  struct Case {
    const char* answer;
    std::int32_t expected;
  };
  // With three areas, 4 is the first number out of range. Blanks around a number are accepted,
  // other characters refuse the whole answer, and 0 serves as the sign for no area.
  for (const Case& c : {Case{"1", 1}, Case{"3", 3}, Case{"0", 0}, Case{"-5", 0}, Case{"4", 0}, Case{"", 0},
                        Case{"abc", 0}, Case{"2x", 0}, Case{"999", 0}, Case{" 2 ", 2}}) {
    EXPECT_EQ(ParseBaseNumber(c.answer, 3), c.expected) << c.answer;
  }
}

// S with a number that names no area says so (and which numbers there are); Enter alone
// returns silently. Nothing is scanned or packed either way.
TEST_F(DownloadCommandTest, ScanOneAreaThatDoesNotExistSaysSo) {
  const std::uint16_t areas = rig.session->bbs.areas.AreaCount();
  for (const char* answer : {"0", "999", "\r", "4"}) {
    SCOPED_TRACE(answer);
    const bool empty = std::string(answer) == "\r";
    // A wrong number gets a notice that waits for a key, hence the extra space. Enter alone shows
    // no notice, so it gets no extra key.
    rig.Type(empty ? std::string(answer) : std::string(answer) + "\r ");
    EXPECT_EQ(rig.Run(false, Send(true)), -1);
    const std::string out = rig.Output();
    EXPECT_NE(out.find("Download which base # ? "), std::string::npos);
    const std::string told = "There is no message area " + std::string(answer) + " (the areas are 1 to " +
                             std::to_string(areas) + ").";
    EXPECT_EQ(out.find(told) != std::string::npos, !empty) << out;
    EXPECT_EQ(out.find("Base               Highest"), std::string::npos);
    EXPECT_EQ(out.find("No Messages to pack"), std::string::npos);
    EXPECT_FALSE(rig.session->menu.all_bases);
  }
  EXPECT_TRUE(rig.runner.commands.empty());
  EXPECT_TRUE(sent_names.empty());
}

TEST_F(DownloadCommandTest, DecliningPacksNothing) {
  // Enter counts as no. The log-off question belongs to a yes, so it must not show here.
  for (const char* answer : {"N", "\r"}) {
    SCOPED_TRACE(answer);
    rig.Type(answer);
    EXPECT_EQ(rig.Run(true, Send(true)), -1);
    const std::string out = rig.Output();
    EXPECT_NE(out.find("Do you want to download these messages in QWK format ? "), std::string::npos);
    EXPECT_EQ(out.find("Automatic LOGOFF"), std::string::npos);
  }
  EXPECT_TRUE(rig.session->menu.all_bases);
  EXPECT_EQ(rig.Log().find("QWK Download"), std::string::npos);
  EXPECT_TRUE(rig.runner.commands.empty());
  EXPECT_TRUE(rig.WorkFiles().empty());
  ExpectPointersUnmoved();
}

TEST_F(DownloadCommandTest, BlueWaveAsksForBlueWave) {
  rig.session->menu.packet_kind = PacketKind::kBlueWave;
  rig.Type("n");
  rig.Run(true, Send(true));
  EXPECT_NE(rig.Output().find("Do you want to download these messages in BlueWave format ? "),
            std::string::npos);
}

TEST_F(DownloadCommandTest, SuccessfulSendMovesPointersAndEmptiesTheWorkDirectory) {
  rig.ArchiverMakesArchive();
  std::vector<std::string> packet_files;
  // Plays the archiver: it lists the directory before adding the archive, so `packet_files` holds
  // just what the packet writer left. The archive must then appear, or there is nothing to send.
  // The command line names its files without a path, so it has to run in the work directory.
  rig.runner.on_run = [&](const RecordedCommand& c) {
    packet_files = rig.WorkFiles();
    (void)WriteWholeFile(JoinPath(rig.work(), "MUFFIN.QWK"), Bytes{'P', 'K'});
    EXPECT_EQ(c.options.working_dir, rig.work());
  };
  rig.Type("yn");
  EXPECT_EQ(rig.Run(true, Send(true)), -1);

  // A QWKE packet (the caller's switch is on unless he turns it off).
  EXPECT_EQ(packet_files,
            (std::vector<std::string>{"001.ndx", "002.ndx", "control.dat", "door.id", "messages.dat",
                                      "personal.ndx", "qwklist", "toreader.ext"}));
  ASSERT_EQ(rig.runner.commands.size(), 1u);
  EXPECT_EQ(rig.runner.commands[0].Line(), rig.FakeArchiver() + " -a MUFFIN.QWK @qwklist");
  ASSERT_EQ(sent_names.size(), 1u);
  EXPECT_EQ(sent_names[0], JoinPath(rig.work(), "MUFFIN.QWK"));
  const std::string out = rig.Output();
  EXPECT_NE(out.find("Archiving your package...Please Wait..."), std::string::npos);
  const std::string log = rig.Log();
  EXPECT_NE(log.find("QWK Download"), std::string::npos);
  EXPECT_NE(log.find("Result of transfer:OK"), std::string::npos);
  EXPECT_FALSE(rig.session->menu.logoff_after_download);
  ExpectCleanedUp();
  // Each pointer is now at the highest message of its area, which is why the second download below
  // finds nothing.
  EXPECT_EQ(rig.LastRead(1), 4u);
  EXPECT_EQ(rig.LastRead(2), 20u);

  // A second download finds nothing new.
  rig.Type("x");
  rig.Output();
  EXPECT_EQ(rig.Run(true, Send(true)), -1);
  const std::string again = rig.Output();
  EXPECT_NE(again.find("No Messages to pack"), std::string::npos);
  // Areas are tagged: no advice on tagging.
  EXPECT_EQ(again.find("You have no message areas tagged"), std::string::npos);
  EXPECT_EQ(sent_names.size(), 1u);
}

// A caller with nothing tagged is told how to tag areas, not only that there is nothing.
TEST_F(DownloadCommandTest, NothingTaggedSaysHowToTag) {
  rig.session->caller_settings.tagged.fill(0);
  rig.Type("x");
  EXPECT_EQ(rig.Run(true, Send(true)), -1);
  const std::string out = rig.Output();
  EXPECT_NE(out.find("No Messages to pack"), std::string::npos);
  EXPECT_NE(out.find("You have no message areas tagged: press C at the main menu, then D\r\n"
                     "(Default Bases) to tag the areas you want, or S to get one area."),
            std::string::npos)
      << out;
}

TEST_F(DownloadCommandTest, LimitedDownloadMovesPointersToTheLastPackedMessage) {
  rig.session->menu.packet_limit = 10;
  rig.ArchiverMakesArchive();
  rig.Type("yn");
  rig.Run(true, Send(true));
  EXPECT_NE(rig.Output().find("Maximum Package Size Reached"), std::string::npos);
  // The limit of 10 takes the 4 messages of area 1 and leaves room for 6 of the 20 in area 2, so
  // that pointer stops at 6 and the other 14 stay new.
  EXPECT_EQ(rig.LastRead(1), 4u);
  EXPECT_EQ(rig.LastRead(2), 6u);
}

TEST_F(DownloadCommandTest, FailedTransferKeepsPointersAndTheMailIsFoundAgain) {
  rig.ArchiverMakesArchive();
  rig.Type("yn ");
  EXPECT_EQ(rig.Run(true, Send(false)), -1);
  EXPECT_NE(rig.Output().find("It appears there was an error."), std::string::npos);
  EXPECT_NE(rig.Log().find("Result of transfer:BAD"), std::string::npos);
  ExpectCleanedUp();
  ExpectPointersUnmoved();

  // The next download offers the same 24 messages.
  rig.Type("n");
  // The total is shown even when the packet is declined, so n is enough to see it.
  rig.Run(true, Send(false));
  EXPECT_NE(rig.Output().find("Total messages: 24"), std::string::npos);
}

TEST_F(DownloadCommandTest, FailedArchiverKeepsPointers) {
  // The exit code decides, not the file: half an archive is there, yet it must be neither sent nor
  // left behind.
  rig.runner.PushExitCode(2);
  rig.runner.on_run = [&](const RecordedCommand&) {
    (void)WriteWholeFile(JoinPath(rig.work(), "MUFFIN.QWK"), Bytes{'P'});  // half an archive
  };
  rig.Type("yn ");
  EXPECT_EQ(rig.Run(true, Send(true)), -1);
  EXPECT_NE(rig.Output().find("Error During Package Compression."), std::string::npos);
  EXPECT_TRUE(sent_names.empty());
  EXPECT_EQ(rig.Log().find("Result of transfer"), std::string::npos);
  ExpectCleanedUp();
  ExpectPointersUnmoved();
}

TEST_F(DownloadCommandTest, ArchiveMissingOrCallerGoneCountsAsFailedTransfer) {
  // The archiver says success but made nothing.
  rig.Type("yn ");
  // No hook writes an archive here. Unlike a failing archiver, this is logged as a bad transfer,
  // though the send step is not called.
  rig.Run(true, Send(true));
  EXPECT_TRUE(sent_names.empty());
  EXPECT_NE(rig.Log().find("Result of transfer:BAD"), std::string::npos);
  ExpectCleanedUp();
  ExpectPointersUnmoved();
}

TEST_F(DownloadCommandTest, PacketThatCannotBeWrittenIsAFailedCompression) {
  // A directory in the way of messages.dat: the writer cannot create it.
  ASSERT_TRUE(MakeDirectories(JoinPath(rig.work(), "messages.dat")).ok());
  rig.Type("yn ");
  EXPECT_EQ(rig.Run(true, Send(true)), -1);
  EXPECT_NE(rig.Output().find("Error During Package Compression."), std::string::npos);
  EXPECT_TRUE(rig.runner.commands.empty());
  ExpectPointersUnmoved();
  // Counts regular files, since the directory put in the way is not one.
  EXPECT_TRUE(FindFiles(rig.work(), "*", EntryKind::kRegularFile).empty());
}

TEST_F(DownloadCommandTest, MissingWorkDirectoryIsFatal) {
  rig.session->work_directory = JoinPath(rig.dir.path(), "no-work");
  rig.Type("yn");
  // The process ends with 255 before the pointers are touched, so the mail is still new at the
  // next call.
  EXPECT_EQ(rig.Run(true, Send(true)), 255);
  ExpectPointersUnmoved();
}

TEST_F(DownloadCommandTest, LogoffAfterASuccessfulSendEndsWithZero) {
  rig.ArchiverMakesArchive();
  rig.Type("yy");
  EXPECT_EQ(rig.Run(true, Send(true)), 0);
  EXPECT_TRUE(rig.session->menu.logoff_after_download);
  // The process ends inside Run, so the pointers and the clean-up have to be finished before the
  // log-off.
  EXPECT_EQ(rig.LastRead(2), 20u);
  EXPECT_TRUE(rig.WorkFiles().empty());
}

TEST_F(DownloadCommandTest, LogoffChosenButTransferFailedStaysOnline) {
  rig.ArchiverMakesArchive();
  // The log-off was asked for but depends on a good send, so the caller gets the error message,
  // presses a key and stays.
  rig.Type("yy ");
  EXPECT_EQ(rig.Run(true, Send(false)), -1);
  ExpectPointersUnmoved();
}

TEST_F(DownloadCommandTest, ScanOneAreaPacksThatAreaOnly) {
  rig.ArchiverMakesArchive();
  // The area number with Enter, then yes to the download and no to the log-off. Area 1 is tagged
  // too, but its pointer must stay at 0.
  rig.Type("2\ryn");
  EXPECT_EQ(rig.Run(false, Send(true)), -1);
  EXPECT_FALSE(rig.session->menu.all_bases);
  EXPECT_EQ(rig.LastRead(1), 0u);
  EXPECT_EQ(rig.LastRead(2), 20u);
}

TEST_F(DownloadCommandTest, ScanOneAreaTheCallerMayNotRead) {
  // Area 3 exists, so the number is accepted, but it needs the class Privil. The answer is the
  // same as for an area without new mail.
  rig.Type("3\rx");
  EXPECT_EQ(rig.Run(false, Send(true)), -1);
  EXPECT_NE(rig.Output().find("No Messages to pack"), std::string::npos);
  EXPECT_TRUE(rig.runner.commands.empty());
}

TEST_F(DownloadCommandTest, BlueWavePacketFiles) {
  rig.session->menu.packet_kind = PacketKind::kBlueWave;
  rig.session->menu.packet_file_name = "MUFFIN.TU1";
  std::vector<std::string> packet_files;
  // As in the QWK test, the list is taken before the archive is made. The archiver gets bluelist
  // as its list file instead of qwklist.
  rig.runner.on_run = [&](const RecordedCommand&) {
    packet_files = rig.WorkFiles();
    (void)WriteWholeFile(JoinPath(rig.work(), "MUFFIN.TU1"), Bytes{'P', 'K'});
  };
  rig.Type("yn");
  rig.Run(true, Send(true));
  EXPECT_EQ(packet_files,
            (std::vector<std::string>{"MUFFIN.dat", "MUFFIN.fti", "MUFFIN.inf", "MUFFIN.mix", "bluelist"}));
  EXPECT_EQ(rig.runner.commands.at(0).Line(), rig.FakeArchiver() + " -a MUFFIN.TU1 @bluelist");
  EXPECT_NE(rig.Log().find("BlueWave Download"), std::string::npos);
  EXPECT_EQ(rig.LastRead(2), 20u);
}

}  // namespace
}  // namespace plim::test

namespace plim::test {
namespace {

// Adds nothing to the fixture; the name groups these tests as a suite of their own.
class DownloadDriverTest : public DownloadCommandTest {};

TEST_F(DownloadDriverTest, CarrierLostDuringArchivingSendsNothing) {
  rig.runner.on_run = [&](const RecordedCommand&) {
    (void)WriteWholeFile(JoinPath(rig.work(), "MUFFIN.QWK"), Bytes{'P', 'K'});
    // The line drops after the archive is made, so there is a file to send but nobody to take it.
    // The clean-up and the result line must come before the wait for a key, because the process
    // ends there.
    rig.conn->carrier = false;
  };
  rig.Type("yn");
  EXPECT_EQ(rig.Run(true, Send(true)), 3);  // the wait for a key finds the carrier gone
  EXPECT_TRUE(sent_names.empty());
  EXPECT_NE(rig.Log().find("Result of transfer:BAD"), std::string::npos);
  EXPECT_TRUE(rig.WorkFiles().empty());
  ExpectPointersUnmoved();
}

// The session's own transfer: the driver's exit code decides.
TEST_F(DownloadDriverTest, DriverExitCodeDecides) {
  if (rig.session->transfer().FindDriverProgram().empty()) GTEST_SKIP() << "transfer driver not built";
  struct Case {
    ProcessResult driver;
    bool moved;
  };
  // The failures come first because the rounds share one base: they leave the pointers at 0 and
  // the mail new. After the good send there would be nothing left to pack.
  for (const Case& c :
       {Case{{ProcessResult::Kind::kExited, 128}, false}, Case{{ProcessResult::Kind::kSignalled, 9}, false},
        Case{{ProcessResult::Kind::kExited, 0}, true}}) {
    SCOPED_TRACE(c.driver.exit_code);
    rig.runner.commands.clear();
    // Results are used in the order pushed, so the archiver's must come first.
    rig.runner.PushExitCode(0);       // the archiver
    rig.runner.PushResult(c.driver);  // the driver
    rig.ArchiverMakesArchive();
    rig.Type("yn ");
    // Without a send function the session's own transfer runs, which accounts for the second
    // command.
    EXPECT_EQ(rig.Run(true, nullptr), -1);
    ASSERT_EQ(rig.runner.commands.size(), 2u);
    EXPECT_EQ(rig.LastRead(2), c.moved ? 20u : 0u);
    EXPECT_TRUE(rig.WorkFiles().empty());
  }
}

}  // namespace
}  // namespace plim::test
