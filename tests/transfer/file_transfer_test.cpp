/*
 * Drives FileTransfer's sends and receives against a fake screen, a recording log and a recording
 * process runner, so that no real driver runs. The fixture makes a temporary tree in which work is
 * the current directory and bin holds the driver file. A test adjusts user_, node_ or settings_
 * first, because the first Transfer() call hands them to the constructor. Outcomes are read from
 * the recorded command lines, the screen transcript, the log lines and the files left on disk.
 * LocalTransferTest repeats the idea in local mode, where files are copied and no command is
 * expected.
 */
#include "transfer/file_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_transfer_io.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/recording_process_runner.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// Puts a space after every argument, the last one included, which is why the expected strings end
// in a space.
std::string Args(const test::RecordedCommand& c) {
  std::string out;
  for (const auto& a : c.args) out += a + " ";
  return out;
}

std::string UpperCase(std::string s) {
  // toupper is undefined for negative values, so a char above 0x7F has to pass through unsigned
  // char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class FileTransferTest : public ::testing::Test {
 protected:
  FileTransferTest() {
    // Taken before the change of directory below, so that the destructor can go back to where the
    // test program started.
    saved_dir_ = CurrentDirectory();
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(MakeDirectories(dir_.Sub("work")).ok());
    EXPECT_TRUE(ChangeDirectory(dir_.Sub("work")).ok());
    dir_.Write("bin/PDRIVE.EXE", "#!/bin/sh\n");
    // The driver search accepts only a file that can be executed. The content does not matter
    // here, since the runner only records the command.
    std::filesystem::permissions(dir_.Sub("bin/PDRIVE.EXE"), std::filesystem::perms::owner_all);
    user_.local_mode = false;
    // These defaults show up in the expected command lines as /C1, /B19200 and /D2.
    user_.com_port = 1;
    user_.baud = 19200;
    user_.comm_type = 0;
    user_.time_limit_on = false;
    // The work directory holds no driver, so the search has to go on to bin through path_env.
    settings_.driver_search.current_dir = dir_.Sub("work");
    settings_.driver_search.path_env = dir_.Sub("bin");
  }
  // Runs before the members are destroyed, so the process has left the temporary tree by the time
  // dir_ goes away.
  ~FileTransferTest() override { (void)ChangeDirectory(saved_dir_); }

  // Builds the object on first use and returns the same one afterwards, so the send list, protocol
  // and local destination carry over between calls in a test. Resetting transfer_ makes the next
  // call start afresh.
  FileTransfer& Transfer() {
    if (!transfer_)
      transfer_ =
          std::make_unique<FileTransfer>(io_, log_, runner_, HostFileSystem(), user_, node_, settings_);
    return *transfer_;
  }
  // Writes into the current directory, which is why the tests can pass bare file names to
  // SendFile.
  void WorkFile(const std::string& name, const std::string& content = "data") {
    dir_.Write("work/" + name, content);
  }
  // Compares whole lines, so a partial match does not count.
  bool Logged(const std::string& line) const {
    for (const auto& l : log_.lines)
      if (l == line) return true;
    return false;
  }

  test::TempDir dir_;
  std::string saved_dir_;
  test::FakeTransferIo io_;
  RecordingLogSink log_;
  test::RecordingProcessRunner runner_;
  DoorUser user_;
  NodeDriverOptions node_;
  TransferSettings settings_;
  std::unique_ptr<FileTransfer> transfer_;
};

TEST_F(FileTransferTest, ZmodemSendWritesBatchListRunsDriverAndDeletesList) {
  WorkFile("bbs.qwk");
  std::string list_during_run;
  // The list file exists only while the driver runs, so the hook has to read it at that moment.
  runner_.on_run = [&](const test::RecordedCommand&) {
    auto bytes = ReadWholeFile("BATCH.LST");
    if (bytes.ok()) list_during_run.assign(bytes->begin(), bytes->end());
  };
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 0));
  ASSERT_EQ(runner_.commands.size(), 1u);
  EXPECT_EQ(runner_.commands[0].program, dir_.Sub("bin/PDRIVE.EXE"));
  EXPECT_EQ(Args(runner_.commands[0]), "/B19200 /C1 /D2 /Z /L=BATCH.LST /S ");
  // The name is upper-cased although the caller and the disk have it in lower case, and each entry
  // ends in CR LF.
  EXPECT_EQ(list_during_run, "BBS.QWK\r\n");
  EXPECT_FALSE(PathExistsOnDisk("BATCH.LST"));
  EXPECT_TRUE(Transfer().send_list().empty());
  EXPECT_TRUE(Logged("Zmodem protocol selected"));
  EXPECT_TRUE(Logged("Download : BBS.QWK"));
}

// Nodes share the start directory: each node's batch list lives in its own directory,
// where its driver runs, and a relative name still names the file of the door's directory.
TEST_F(FileTransferTest, BatchListGoesToTheNodeDirectoryWhereTheDriverRuns) {
  WorkFile("bbs.qwk");
  ASSERT_TRUE(MakeDirectories(dir_.Sub("node2")).ok());
  Transfer().set_node_directory(dir_.Sub("node2"));
  std::string list_during_run;
  // Starts as true so that the check below fails if the hook never runs.
  bool list_in_current_dir = true;
  runner_.on_run = [&](const test::RecordedCommand&) {
    auto bytes = ReadWholeFile(dir_.Sub("node2/BATCH.LST"));
    if (bytes.ok()) list_during_run.assign(bytes->begin(), bytes->end());
    list_in_current_dir = PathExistsOnDisk("BATCH.LST");
  };
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 0));
  ASSERT_EQ(runner_.commands.size(), 1u);
  EXPECT_EQ(runner_.commands[0].options.working_dir, dir_.Sub("node2"));
  // The list is still named without a directory, because the driver's working directory is the one
  // that holds it.
  EXPECT_EQ(Args(runner_.commands[0]), "/B19200 /C1 /D2 /Z /L=BATCH.LST /S ");
  // A bare name would be looked up in node2, where the driver runs, so the entry carries the full
  // path of the door's directory.
  EXPECT_EQ(list_during_run, JoinPath(CurrentDirectory(), "BBS.QWK") + "\r\n");
  EXPECT_FALSE(list_in_current_dir);
  EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("node2/BATCH.LST")));
}

TEST_F(FileTransferTest, DriverRunsWithTheConnectionReleasedAndTimeChargedAfter) {
  WorkFile("bbs.qwk");
  // Two different numbers, so that swapped input and output descriptors would show.
  io_.connection.in_fd = 7;
  io_.connection.out_fd = 8;
  bool closed_during_run = false;
  // The fake clears comm_open in CloseComm, so this records whether the line was released before
  // the driver started.
  runner_.on_run = [&](const test::RecordedCommand&) { closed_during_run = !io_.comm_open; };
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 0));
  EXPECT_TRUE(closed_during_run);
  EXPECT_EQ(runner_.commands[0].options.stdin_fd, 7);
  EXPECT_EQ(runner_.commands[0].options.stdout_fd, 8);
  // Only these four calls are picked out of the transcript; screen output between them does not
  // affect the order being checked.
  std::vector<std::string> tail;
  for (const auto& c : io_.calls)
    if (c == "CloseComm" || c == "OpenComm" || c == "DrawStatusLine" || c == "ChargeExternalTime")
      tail.push_back(c);
  EXPECT_EQ(tail,
            (std::vector<std::string>{"CloseComm", "OpenComm", "DrawStatusLine", "ChargeExternalTime"}));
}

TEST_F(FileTransferTest, SendScreenShowsProtocolAndAbortHint) {
  WorkFile("bbs.qwk");
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 2));
  // The rule is a single ColorText call with 80 copies of byte 0xC4.
  const std::string rule = "ColorText(9,0," + std::string(80, '\xC4') + ")";
  std::vector<std::string> expected = {
      "OutText(Ready to SEND )",
      "OutText(Send several CTRL-X to CANCEL.)",
      "ClearScreen",
      rule,
      "WriteCaseColoured( File Transfer Protocol: Ymodem,nl)",
      "WriteCaseColoured( Start Receiving Your Files Now Or Press Ctrl-X Many Times To Abort...,nl)",
      rule,
  };
  // Compares just the first seven transcript lines; what follows them is left to other tests.
  std::vector<std::string> got(io_.calls.begin(), io_.calls.begin() + static_cast<long>(expected.size()));
  EXPECT_EQ(got, expected);
}

TEST_F(FileTransferTest, XmodemSendsOneFileByNameWithoutBatchList) {
  WorkFile("bbs.qwk");
  // Starts as true, so the hook must run and find no list file for the test to pass.
  bool list_seen = true;
  runner_.on_run = [&](const test::RecordedCommand&) { list_seen = PathExistsOnDisk("BATCH.LST"); };
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 1));
  // Xmodem gets the file itself through /F= where the batch protocols get /L= with the list.
  EXPECT_EQ(Args(runner_.commands[0]), "/B19200 /C1 /D2 /X /F=BBS.QWK /S ");
  EXPECT_FALSE(list_seen);
}

TEST_F(FileTransferTest, FailedDriverExitKeepsListAndXmodemRefusesSecondFile) {
  WorkFile("a.qwk");
  WorkFile("b.qwk");
  // Scripts the result of the first run only; the second run below has none scripted and counts as
  // a success.
  runner_.PushExitCode(1);  // the caller aborted
  EXPECT_FALSE(Transfer().SendFile("a.qwk", 1));
  EXPECT_TRUE(Logged("Error sending file"));
  // A failed send keeps its entry, so the next SendFile starts with a list that is not empty.
  ASSERT_EQ(Transfer().send_list().count(), 1);
  // The call asks for b.qwk, but a.qwk still holds the single Xmodem place, so A.QWK is sent
  // again. The true result is for that file, and the list is empty afterwards.
  EXPECT_TRUE(Transfer().SendFile("b.qwk", 1));
  ASSERT_EQ(runner_.commands.size(), 2u);
  EXPECT_EQ(Args(runner_.commands[1]), "/B19200 /C1 /D2 /X /F=A.QWK /S ");
  EXPECT_TRUE(Transfer().send_list().empty());
}

TEST_F(FileTransferTest, FileOfAFailedSendThatIsGoneIsNotSentAgain) {
  WorkFile("a.qwk");
  WorkFile("b.qwk");
  runner_.PushExitCode(1);
  EXPECT_FALSE(Transfer().SendFile("a.qwk", 1));
  // With the file gone, its old entry must not block the place, so the next Xmodem send takes
  // B.QWK.
  ASSERT_TRUE(RemoveFile(dir_.Sub("work/a.qwk")).ok());  // the work directory was cleaned
  EXPECT_TRUE(Transfer().SendFile("b.qwk", 1));
  ASSERT_EQ(runner_.commands.size(), 2u);
  EXPECT_EQ(Args(runner_.commands[1]), "/B19200 /C1 /D2 /X /F=B.QWK /S ");
}

// Covers the three ways a run can go wrong: a non-zero exit, an end by signal and a program that
// could not be started. A null log means that no specific line is checked for that case.
TEST_F(FileTransferTest, EveryDriverFailureCountsAsAFailedSend) {
  struct Case {
    ProcessResult result;
    const char* log;
  } cases[] = {
      {{ProcessResult::Kind::kExited, 128}, "Transfer driver reported failure, exit code 128"},
      {{ProcessResult::Kind::kSignalled, 9}, "Transfer driver ended by signal 9"},
      {{ProcessResult::Kind::kCouldNotStart, -1}, nullptr},
  };
  WorkFile("bbs.qwk");
  for (const auto& c : cases) {
    // Drops the object of the previous case together with its kept entry; otherwise the count of 1
    // below could come from an earlier case.
    transfer_.reset();
    log_.lines.clear();
    runner_.PushResult(c.result);
    EXPECT_FALSE(Transfer().SendFile("bbs.qwk", 0));
    EXPECT_TRUE(Logged("Error sending file"));
    if (c.log) {
      EXPECT_TRUE(Logged(c.log));
    }
    EXPECT_EQ(Transfer().send_list().count(), 1);
    // The list file goes even after a failure; only the list in memory is kept for another try.
    EXPECT_FALSE(PathExistsOnDisk("BATCH.LST"));
  }
}

TEST_F(FileTransferTest, MissingDriverRunsNothing) {
  // Must be set before the first Transfer() call, which hands settings_ to the constructor.
  settings_.driver_search.path_env = dir_.Sub("nowhere");
  WorkFile("bbs.qwk");
  EXPECT_FALSE(Transfer().SendFile("bbs.qwk", 0));
  EXPECT_TRUE(runner_.commands.empty());
  // The driver is looked for before the line is released, so a missing one leaves the connection
  // untouched.
  EXPECT_FALSE(io_.Saw("CloseComm"));
  EXPECT_TRUE(Logged("Error sending file"));
}

TEST_F(FileTransferTest, EmptyListFailsWithoutRunning) {
  // A file that does not exist is not added, which leaves nothing to send, and that counts as a
  // failure.
  EXPECT_FALSE(Transfer().SendFile("missing.qwk", 0));
  EXPECT_TRUE(runner_.commands.empty());
  EXPECT_TRUE(Logged("Error sending file"));
}

TEST_F(FileTransferTest, TwoDownloadsEachSendOnlyTheirOwnFile) {
  WorkFile("a.qwk");
  WorkFile("b.qwk");
  EXPECT_TRUE(Transfer().SendFile("a.qwk", 0));
  EXPECT_TRUE(Transfer().SendFile("b.qwk", 0));
  ASSERT_EQ(runner_.commands.size(), 2u);
  // Both command lines are the same because the batch file is named there, not the files inside
  // it.
  EXPECT_EQ(Args(runner_.commands[0]), "/B19200 /C1 /D2 /Z /L=BATCH.LST /S ");
  EXPECT_EQ(Args(runner_.commands[1]), "/B19200 /C1 /D2 /Z /L=BATCH.LST /S ");
  EXPECT_TRUE(Logged("Download : B.QWK"));
}

TEST_F(FileTransferTest, NodeDriverOptionAndDoorExtras) {
  // Each setting adds its own argument: port_base and irq give /H02F8 and /I3, comm_type 1 gives
  // /D1, the time limit gives /W=900 and telnet gives /T.
  node_.driver_option = true;
  node_.port_base = "02F8";
  node_.irq = 3;
  user_.comm_type = 1;
  user_.time_limit_on = true;
  user_.seconds_left = 900;
  io_.connection.telnet = true;
  WorkFile("bbs.qwk");
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 0));
  EXPECT_EQ(Args(runner_.commands[0]), "/B19200 /C1 /H02F8 /I3 /D1 /Z /L=BATCH.LST /S /W=900 /T ");
}

TEST_F(FileTransferTest, SerialLineIsNamedForTheDriver) {
  // The device name is passed on as /P=, and comm_type 2 becomes /D3.
  io_.connection.serial_device = "/dev/ttyS0";
  user_.comm_type = 2;
  WorkFile("bbs.qwk");
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 1));
  EXPECT_EQ(Args(runner_.commands[0]), "/B19200 /C1 /D3 /X /F=BBS.QWK /S /P=/dev/ttyS0 ");
}

TEST_F(FileTransferTest, UnsavedProtocolAsksUntilAValidKey) {
  // Protocol 7 stands for no saved choice, so the menu is shown. The key 'q' is refused and brings
  // the menu up again; 'g' is accepted in lower case and stored as 'G'.
  io_.keys = {'q', 'g'};
  WorkFile("bbs.qwk");
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 7));
  EXPECT_EQ(Transfer().protocol(), 'G');
  EXPECT_TRUE(Logged("YmodemG protocol selected"));
  int menus = 0;
  // The comparison adds 1 for each menu title, which gives 2 for the two keys.
  for (const auto& c : io_.calls) menus += c == "ColorText(15,1,Please Select A Protocol:)";
  EXPECT_EQ(menus, 2);
  EXPECT_TRUE(io_.Saw("MenuItem(1, Xmodem-1k)"));
  EXPECT_TRUE(io_.Saw("HorizontalRule(1,0,33)"));
  EXPECT_EQ(Args(runner_.commands[0]), "/B19200 /C1 /D2 /G /L=BATCH.LST /S ");
}

TEST_F(FileTransferTest, ReceiveRunsDriverIntoCurrentDirectory) {
  EXPECT_TRUE(Transfer().ReceiveFiles("BBS.REP", 0));
  ASSERT_EQ(runner_.commands.size(), 1u);
  // The target directory is upper-cased and closed with a backslash. Zmodem gets no /N=, as the
  // sender supplies the names.
  EXPECT_EQ(Args(runner_.commands[0]), "/B19200 /C1 /D2 /Z /R=" + UpperCase(CurrentDirectory()) + "\\ ");
  EXPECT_EQ(io_.calls[0], "OutLine(Ready to Receive BBS.REP)");
  EXPECT_TRUE(
      io_.Saw("WriteCaseColoured( Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort...,nl)"));
}

TEST_F(FileTransferTest, ReceiveIntoADirectoryRunsTheDriverThereAndStaysWhereItIs) {
  ASSERT_TRUE(MakeDirectories(dir_.Sub("up")).ok());
  // Kept to show that the directory is given to the driver through working_dir and the door's own
  // current directory stays the same.
  const std::string here = CurrentDirectory();
  EXPECT_TRUE(Transfer().ReceiveFiles("BBS.REP", 1, {}, dir_.Sub("up")));
  ASSERT_EQ(runner_.commands.size(), 1u);
  EXPECT_EQ(runner_.commands[0].options.working_dir, dir_.Sub("up"));
  EXPECT_EQ(Args(runner_.commands[0]),
            "/B19200 /C1 /D2 /X /R=" + UpperCase(dir_.Sub("up")) + "\\ /N=BBS.REP ");
  EXPECT_EQ(CurrentDirectory(), here);
}

TEST_F(FileTransferTest, XmodemReceiveNamesTheExpectedFile) {
  EXPECT_TRUE(Transfer().ReceiveFiles("BBS.REP", 1));
  EXPECT_EQ(Args(runner_.commands[0]),
            "/B19200 /C1 /D2 /X /R=" + UpperCase(CurrentDirectory()) + "\\ /N=BBS.REP ");
  // Only the last component of a path is ever a name to store under.
  runner_.commands.clear();
  // Everything before the last slash is dropped, so "../up/BBS.REP" becomes "/N=BBS.REP" and
  // cannot point outside the target directory.
  EXPECT_TRUE(Transfer().ReceiveFiles("../up/BBS.REP", 1));
  EXPECT_EQ(runner_.commands[0].args.back(), "/N=BBS.REP");
  // A description that is no file name gives Xmodem nothing to store under.
  runner_.commands.clear();
  EXPECT_FALSE(Transfer().ReceiveFiles("your reply packet", 1));
  EXPECT_TRUE(runner_.commands.empty());
  EXPECT_TRUE(Logged("error receiving your reply packet"));
  // The third argument gives the name to store under, so the first can be free text for the screen
  // and the log.
  EXPECT_TRUE(Transfer().ReceiveFiles("your reply packet", 1, "BBS.REP"));
}

TEST_F(FileTransferTest, FailedReceiveIsLogged) {
  runner_.PushExitCode(128);
  EXPECT_FALSE(Transfer().ReceiveFiles("BBS.REP", 0));
  EXPECT_TRUE(Logged("error receiving BBS.REP"));
}

class LocalTransferTest : public FileTransferTest {
 protected:
  LocalTransferTest() {
    user_.local_mode = true;
    user_.com_port = 0;
  }
};

TEST_F(LocalTransferTest, LocalDownloadCopiesWithoutAskingWhenDestinationIsSet) {
  ASSERT_TRUE(MakeDirectories(dir_.Sub("dl")).ok());
  settings_.local_destination = dir_.Sub("dl");
  WorkFile("bbs.qwk", "packet bytes");
  // Protocol 0 would pick Zmodem on a remote line; in local mode the file is copied instead.
  EXPECT_TRUE(Transfer().SendFile("bbs.qwk", 0));
  EXPECT_EQ(dir_.Read("dl/BBS.QWK"), "packet bytes");
  EXPECT_EQ(io_.prompts_asked, 0);
  // No driver may be started for a local copy.
  EXPECT_TRUE(runner_.commands.empty());
  EXPECT_TRUE(Logged("Local protocol selected"));
  EXPECT_TRUE(io_.Saw("WriteCaseColoured( File Transfer Protocol: Local Download,nl)"));
  EXPECT_FALSE(io_.Saw(
      "WriteCaseColoured( Start Receiving Your Files Now Or Press Ctrl-X Many Times To Abort...,nl)"));
  EXPECT_TRUE(io_.Saw("WriteCaseColoured(Local download path : )"));
  EXPECT_TRUE(io_.Saw("OutText(" + dir_.Sub("dl") + ")"));
  EXPECT_TRUE(Transfer().send_list().empty());
}

TEST_F(LocalTransferTest, EmptyDestinationIsAskedOncePerRun) {
  ASSERT_TRUE(MakeDirectories(dir_.Sub("dl")).ok());
  // Only one answer is scripted, because the second send has to reuse the directory given for the
  // first.
  io_.answers = {dir_.Sub("dl")};
  WorkFile("a.qwk", "A");
  WorkFile("b.qwk", "B");
  EXPECT_TRUE(Transfer().SendFile("a.qwk", 0));
  EXPECT_TRUE(Transfer().SendFile("b.qwk", 0));
  EXPECT_EQ(io_.prompts_asked, 1);
  EXPECT_EQ(dir_.Read("dl/A.QWK"), "A");
  EXPECT_EQ(dir_.Read("dl/B.QWK"), "B");
  // The remembered directory has a backslash added to it.
  EXPECT_EQ(Transfer().local_destination(), dir_.Sub("dl") + "\\");
}

TEST_F(LocalTransferTest, EmptyAnswerFails) {
  WorkFile("a.qwk");
  // The script holds one empty answer. That is the user giving no directory, and the send fails.
  io_.answers = {""};
  EXPECT_FALSE(Transfer().SendFile("a.qwk", 0));
  EXPECT_TRUE(Logged("Error sending file"));
}

TEST_F(LocalTransferTest, MissingDownloadDirectoryIsReported) {
  settings_.local_destination = dir_.Sub("nope");
  WorkFile("a.qwk");
  EXPECT_FALSE(Transfer().SendFile("a.qwk", 0));
  // The report is the last thing on the screen, so the final five calls are enough to check it.
  std::vector<std::string> tail(io_.calls.end() - 5, io_.calls.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"OutLine()", "WriteCaseColoured( Download path does not exist!!  ,nl)",
                                      "OutLine()", "OutText( )", "PressAnyKey"}));
  EXPECT_EQ(Transfer().send_list().count(), 1);
}

TEST_F(LocalTransferTest, CopyOntoItselfIsReportedAndListKept) {
  // The destination is the directory that already holds the source, and the name is in upper case
  // already, so both paths are the same.
  settings_.local_destination = dir_.Sub("work");
  WorkFile("BBS.QWK", "x");
  EXPECT_FALSE(Transfer().SendFile("BBS.QWK", 0));
  std::vector<std::string> tail(io_.calls.end() - 5, io_.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"OutLine()", "OutLine( Source and destination are the same)",
                                            "OutLine()", "OutText( )", "PressAnyKey"}));
  EXPECT_EQ(Transfer().send_list().count(), 1);
  // The check for the same file must come before the destination is opened for writing, or the
  // source would be emptied.
  EXPECT_EQ(dir_.Read("work/BBS.QWK"), "x");
}

TEST_F(LocalTransferTest, LocalUploadCopiesTheNamedFileIntoTheCurrentDirectory) {
  dir_.Write("src/BBS.REP", "reply");
  // The answer is the full path of the source; the copy lands in work under the expected name.
  io_.answers = {dir_.Sub("src/BBS.REP")};
  EXPECT_TRUE(Transfer().ReceiveFiles("BBS.REP", 0));
  EXPECT_EQ(dir_.Read("work/BBS.REP"), "reply");
  EXPECT_TRUE(runner_.commands.empty());
  EXPECT_TRUE(io_.Saw("WriteCaseColoured( File Transfer Protocol: Local Upload,nl)"));
  EXPECT_TRUE(
      io_.Saw("WriteCaseColoured( Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort...,nl)"));
  EXPECT_TRUE(io_.Saw("WriteCaseColoured(Local upload file : )"));
  EXPECT_TRUE(io_.Saw("PromptNormal(50,)"));
  // The next upload offers the same name.
  io_.calls.clear();
  (void)RemoveFile(dir_.Sub("work/BBS.REP"));
  // The script is used up by now, so the fake accepts the offered path. The earlier copy was
  // removed first, so that this upload has to create it again.
  EXPECT_TRUE(Transfer().ReceiveFiles("BBS.REP", 0));
  EXPECT_TRUE(io_.Saw("PromptNormal(50," + dir_.Sub("src/BBS.REP") + ")"));
}

TEST_F(LocalTransferTest, LocalUploadOfAMissingFileIsReported) {
  io_.answers = {dir_.Sub("src/NONE.REP")};
  EXPECT_FALSE(Transfer().ReceiveFiles("BBS.REP", 0));
  // This report has four lines: unlike the download errors, it has no OutText( ) before
  // PressAnyKey.
  std::vector<std::string> tail(io_.calls.end() - 4, io_.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"OutLine()", "OutLine( Upload file does not exist!!  )",
                                            "OutLine()", "PressAnyKey"}));
  EXPECT_TRUE(Logged("error receiving BBS.REP"));
}

TEST_F(LocalTransferTest, LocalUploadWithEmptyAnswerFails) {
  io_.answers = {""};
  EXPECT_FALSE(Transfer().ReceiveFiles("BBS.REP", 0));
  // An empty answer ends the upload without an error screen or a pause.
  EXPECT_FALSE(io_.Saw("PressAnyKey"));
}

TEST_F(LocalTransferTest, LocalUploadOfAFileAlreadyHereIsTheSameFile) {
  WorkFile("BBS.REP", "r");
  // The answer names the file the upload would write, so it is refused and the content stays as it
  // was.
  io_.answers = {dir_.Sub("work/BBS.REP")};
  EXPECT_FALSE(Transfer().ReceiveFiles("BBS.REP", 0));
  EXPECT_TRUE(io_.Saw("OutLine( Source and destination are the same)"));
  EXPECT_EQ(dir_.Read("work/BBS.REP"), "r");
}

}  // namespace
}  // namespace plim
