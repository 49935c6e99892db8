/*
 * Carries out uploads and downloads, either by running the external driver on the caller's
 * connection or, in a local session, by copying files. SendFile and ReceiveFiles settle the
 * protocol first, since protocol_ then decides the path taken: local copy, single file or batch.
 * SendTheList and ReceiveInto prepare names and directories, and RunDriver lends the line to the
 * driver and takes it back. Files to send wait in send_list_, which is cleared only after a
 * successful transfer.
 */
#include "transfer/file_transfer.h"

#include <cctype>

#include "common/strings.h"
#include "platform/file.h"

namespace plim {

namespace {

constexpr int kLightBlue = 9;
constexpr int kBlue = 1;
constexpr int kWhite = 15;
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;

// An empty path stays empty, since a lone backslash would turn "no directory" into the root. An
// existing '/' at the end is accepted as it is.
std::string AddBackslash(std::string_view s) {
  std::string out(s);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  return out;
}

// The last component of a door or host path.
std::string ExtractFileName(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// A name an upload may be stored under: one plain component.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '-') return false;
  return name.find_first_of("/\\:") == std::string_view::npos && name.find(' ') == std::string_view::npos;
}

const std::string kRule(80, '\xC4');

}  // namespace

FileTransfer::FileTransfer(TransferIo& io, LogSink& log, ProcessRunner& runner, FileSystem& fs,
                           const DoorUser& user, NodeDriverOptions node, TransferSettings settings)
    : io_(io),
      log_(log),
      runner_(runner),
      fs_(fs),
      user_(user),
      node_(std::move(node)),
      settings_(std::move(settings)) {
  // Starts as configured. When it is empty, LocalDownload asks for a path and keeps the answer
  // here for later downloads.
  local_destination_ = settings_.local_destination;
}

void FileTransfer::SetProtocol(char letter) {
  protocol_ = letter;
  log_.LogLine(ProtocolSelectedLogLine(letter));
}

// Shows the menu again until one of the five protocol keys is pressed. A local session gets no
// menu, as there is no line to run a protocol over.
char FileTransfer::SelectProtocol() {
  if (IsLocalSession()) {
    SetProtocol(kProtocolLocal);
    return protocol_;
  }
  char key = 0;
  for (;;) {
    io_.OutLine("");
    io_.ColorText(kBlue, kBlack, "\xB0\xB1\xB2\xDB");
    io_.ColorText(kWhite, kBlue, "Please Select A Protocol:");
    io_.ColorText(kBlue, kBlack, "\xDB\xB2\xB1\xB0");
    io_.OutLine("");
    io_.HorizontalRule(kBlue, kBlack, 33);
    io_.MenuItem('X', " Xmodem");
    io_.OutLine("");
    io_.MenuItem('1', " Xmodem-1k");
    io_.OutLine("");
    io_.MenuItem('Y', " Ymodem");
    io_.OutLine("");
    io_.MenuItem('G', " YmodemG");
    io_.OutLine("");
    io_.MenuItem('Z', " Zmodem");
    io_.OutLine("");
    io_.HorizontalRule(kBlue, kBlack, 33);
    io_.YourSelection();
    // Lower-case keys are accepted too. The cast to unsigned char is needed because toupper is
    // undefined for negative values, which a plain char above 127 can have.
    key = static_cast<char>(std::toupper(static_cast<unsigned char>(io_.GetKey())));
    io_.OutLine("");
    if (key == '1' || key == 'G' || key == 'X' || key == 'Y' || key == 'Z') break;
  }
  SetProtocol(key);
  return protocol_;
}

// The order matters: a local session overrides the saved preference, and the menu appears only
// when the saved code stands for no protocol.
char FileTransfer::ChooseProtocol(std::int32_t saved_protocol) {
  if (IsLocalSession()) {
    SetProtocol(kProtocolLocal);
  } else if (auto letter = ProtocolForSavedCode(saved_protocol)) {
    SetProtocol(*letter);
  } else {
    SelectProtocol();
  }
  return protocol_;
}

bool FileTransfer::AddToSendList(std::string_view name) {
  // The list gets a test for existing files that maps each door path to the host first, and
  // protocol_ as it stands at this call.
  return send_list_.Add(name, protocol_, [this](std::string_view n) { return fs_.IsRegularFile(Host(n)); });
}

std::string FileTransfer::FindDriverProgram() const {
  return FindDriver(fs_, settings_.driver_name, settings_.driver_search);
}

// Runs the driver once and waits for its result. The line is closed around the run and reopened
// before the outcome is examined, so each return after the run leaves the door with its connection
// restored.
DriverOutcome FileTransfer::RunDriver(std::string_view arguments, std::string_view xmodem_name,
                                      const std::string& directory) {
  // The lookup comes before anything is touched: if the driver is missing, the line has not been
  // closed.
  std::string program = FindDriverProgram();
  if (program.empty()) {
    log_.LogLine("Transfer driver " + settings_.driver_name + " not found");
    return DriverOutcome::kNotFound;
  }
  DriverLineSettings line;
  line.baud = user_.baud;
  line.com_port = user_.com_port;
  line.comm_type = user_.comm_type;
  line.driver_option = node_.driver_option;
  line.port_base = node_.port_base;
  line.irq = node_.irq;

  // Taken before CloseComm, while the door still has the connection that these descriptors and the
  // device name describe.
  ChildConnection conn = io_.ConnectionForChild();
  DriverExtras extras;
  extras.xmodem_name = std::string(xmodem_name);
  // Without a time limit there is no /W switch, so the driver is not held to a count that does not
  // apply.
  if (user_.time_limit_on) extras.seconds_left = user_.seconds_left;
  extras.telnet = conn.telnet;
  extras.serial_device = conn.serial_device;
  std::string command = DriverCommandLine(line, protocol_, arguments, extras);
  log_.DebugLine("Transfer driver: " + program + " " + command);

  RunOptions options;
  options.working_dir = directory;
  options.stdin_fd = conn.in_fd;
  options.stdout_fd = conn.out_fd;
  // The driver's messages must not reach the caller's line (the door's standard error may
  // be that line in a remote session): they go to a scratch file, and the last of them is
  // logged when the transfer fails. Its exit code tells the outcome.
  Result<File> messages = fs_.OpenScratchFile();
  // If no scratch file can be had, the messages are discarded instead. Should that fail as well,
  // stderr_fd keeps its default.
  if (!messages.ok()) messages = fs_.Open("/dev/null", OpenMode::kReadWrite);
  if (messages.ok()) options.stderr_fd = messages->fd();
  // The door lets go of the line first, so that it and the driver do not both use it. OpenComm
  // follows whatever the result, even when the driver could not start.
  io_.CloseComm();
  ProcessResult result = runner_.Run(program, SplitCommandTail(command), options);
  io_.OpenComm();

  io_.DrawStatusLine();
  io_.ChargeExternalTime();

  // The messages are read only on failure, and only the last 64 KiB of them, so a talkative driver
  // cannot fill memory.
  if (result.kind != ProcessResult::Kind::kExited || result.exit_code != 0) {
    const std::string said = messages.ok() ? LastMessageLine(ReadFileTail(*messages, 64 * 1024)) : "";
    if (!said.empty()) log_.LogLine("Transfer driver said: " + said);
  }
  switch (result.kind) {
    case ProcessResult::Kind::kCouldNotStart:
      log_.LogLine("Could not start the transfer driver " + program);
      return DriverOutcome::kCouldNotStart;
    case ProcessResult::Kind::kSignalled:
      log_.LogLine("Transfer driver ended by signal " + std::to_string(result.exit_code));
      return DriverOutcome::kFailed;
    case ProcessResult::Kind::kExited:
      if (result.exit_code == 0) return DriverOutcome::kSucceeded;
      log_.LogLine("Transfer driver reported failure, exit code " + std::to_string(result.exit_code));
      return DriverOutcome::kFailed;
  }
  // Reached only if kind holds none of the three listed values, which counts as a failure.
  return DriverOutcome::kFailed;
}

// An empty prompt leaves its line out, as a local download needs no call to start the caller's own
// program.
void FileTransfer::TransferBanner(std::string_view protocol_name, std::string_view prompt) {
  io_.ClearScreen();
  io_.ColorText(kLightBlue, kBlack, kRule);
  io_.WriteCaseColoured(" File Transfer Protocol: " + std::string(protocol_name), true);
  if (!prompt.empty()) io_.WriteCaseColoured(prompt, true);
  io_.ColorText(kLightBlue, kBlack, kRule);
}

bool FileTransfer::SendFile(std::string_view name, std::int32_t saved_protocol) {
  // Files queued earlier may have gone from the disk since, and one missing name would make the
  // adapter refuse the whole batch.
  send_list_.RemoveMissing([this](std::string_view n) { return fs_.IsRegularFile(Host(n)); });
  (void)AddToSendList(UpperCase(name));  // a refusal is not reported: the list goes as it is
  io_.OutText("Ready to SEND ");
  if (!IsLocalSession()) {
    io_.OutText("Send several CTRL-X to CANCEL.");
    ChooseProtocol(saved_protocol);
  } else {
    SetProtocol(kProtocolLocal);
  }
  if (!SendTheList()) {
    log_.LogLine("Error sending file");
    return false;
  }
  return true;
}

// There are three ways through: a local copy, one name passed in the arguments for a single-file
// protocol, or a batch list written to disk. It returns false at once for an empty list, before
// the screen is touched.
bool FileTransfer::SendTheList() {
  if (send_list_.empty()) return false;
  const auto& names = send_list_.names();
  const bool local = protocol_ == kProtocolLocal;
  const bool batch = !local && !IsSingleFileProtocol(protocol_);
  // The driver is told only "BATCH.LST" without a path, so the list must lie in the directory the
  // driver runs in. Both places use node_directory_, and both fall back to the current directory
  // when it is empty; change them together.
  const std::string batch_list =
      node_directory_.empty() ? std::string(kBatchListName) : JoinPath(node_directory_, kBatchListName);
  std::string arguments;
  if (!local) {
    if (!batch) {
      arguments = SendOneArguments(names.front());
      log_.LogLine("Download : " + names.front());
    } else {
      // The driver runs in the node's directory: a relative name gets the door's current
      // directory in front so that it still names the same file there.
      const std::string here = fs_.CurrentDirectory();
      std::vector<std::string> listed;
      for (const auto& n : names) {
        // Names that start with a slash or backslash, or have a drive such as "C:\FILES\A.ZIP",
        // already mean the same file from anywhere. "FILES\A.ZIP" does not, and gets the current
        // directory in front.
        const bool relative = !node_directory_.empty() && !n.empty() && n.front() != '/' &&
                              n.front() != '\\' && !(n.size() > 1 && n[1] == ':');
        listed.push_back(relative ? JoinPath(here, n) : n);
      }
      std::string text = BatchListText(listed);
      Status written = fs_.WriteWholeFile(batch_list, Bytes(text.begin(), text.end()));
      if (!written.ok()) {
        log_.LogLine("Could not write " + std::string(kBatchListName) + ": " + written.ToString());
        (void)fs_.RemoveFile(batch_list);
        return false;
      }
      for (const auto& n : names) log_.LogLine("Download : " + n);
      arguments = SendBatchArguments();
    }
  }

  TransferBanner(
      local ? std::string_view("Local Download") : ProtocolName(protocol_),
      local ? std::string_view() : " Start Receiving Your Files Now Or Press Ctrl-X Many Times To Abort...");

  // The batch list goes whatever the outcome, also when the session ends mid-transfer.
  struct BatchListRemover {
    // fs and path are references, so batch_list has to be declared before the remover: locals are
    // destroyed in reverse order, and the path is still alive when the destructor runs. Local and
    // single-file transfers leave active false, as they wrote no list.
    FileSystem& fs;
    bool active;
    const std::string& path;
    ~BatchListRemover() {
      if (active) (void)fs.RemoveFile(path);
    }
  } remover{fs_, batch, batch_list};

  bool ok = false;
  if (local) {
    ok = LocalDownload();
  } else {
    // Only the driver path needs the send switch; a batch now reads "/L=BATCH.LST /S ".
    arguments += kSendSwitch;
    ok = RunDriver(arguments, {}, batch ? node_directory_ : std::string()) == DriverOutcome::kSucceeded;
    // After a failure the names stay queued, so the same list can be sent again.
    if (ok) send_list_.Clear();
  }
  return ok;
}

// Returns true only for a successful copy, so callers can stop on false. Otherwise the user has to
// press a key, which keeps the message on the screen until it has been read.
bool FileTransfer::ReportCopyError(CopyResult result, bool blank_before_key) {
  if (result == CopyResult::kCopied) return true;
  io_.OutLine("");
  io_.OutLine(CopyErrorText(result));
  io_.OutLine("");
  if (blank_before_key) io_.OutText(" ");
  io_.PressAnyKey();
  return false;
}

// Copies the whole list to a directory on this machine. An empty answer to the path prompt
// cancels. The directory must already exist, as it is not created here.
bool FileTransfer::LocalDownload() {
  io_.GotoXY(2, 5);
  io_.WriteCaseColoured("Local download path : ", false);
  // The field starts at column 24 and is painted 50 wide, the same length PromptNormal accepts.
  // The cursor goes back to its start because painting moved it.
  io_.GotoXY(24, 5);
  io_.ColorText(kWhite, kBlue, std::string(50, ' '));
  io_.GotoXY(24, 5);
  io_.OutText(local_destination_);
  if (local_destination_.empty()) local_destination_ = io_.PromptNormal(50, "");
  io_.SetColor(kLightGrey, kBlack);
  if (local_destination_.empty()) return false;
  // The file name is appended directly below, so the separator must be there: "D:\DL" and "A.ZIP"
  // would otherwise give "D:\DLA.ZIP".
  local_destination_ = AddBackslash(local_destination_);
  if (!fs_.IsDirectory(Host(local_destination_))) {
    io_.OutLine("");
    io_.WriteCaseColoured(" Download path does not exist!!  ", true);
    io_.OutLine("");
    io_.OutText(" ");
    io_.PressAnyKey();
    return false;
  }
  io_.OutLine("");
  for (const auto& name : send_list_.names()) {
    std::string destination = settings_.paths.ToHost(local_destination_ + ExtractFileName(name));
    CopyResult copied = CopyFileForTransfer(fs_, Host(name), destination);
    // The first error ends the loop. Files copied so far remain at the destination, and the send
    // list stays complete because it is cleared only after the last copy.
    if (!ReportCopyError(copied, true)) return false;
    // The log names the files as they are on disk (the send list keeps the names upper-cased).
    log_.LogLine("Download : " + Host(name) + " copied to " + destination);
    io_.OutLine(" " + ExtractFileName(name) + " copied to " + destination);
  }
  send_list_.Clear();
  return true;
}

bool FileTransfer::ReceiveFiles(std::string_view description, std::int32_t saved_protocol,
                                std::string_view xmodem_name, const std::string& directory) {
  io_.OutLine("Ready to Receive " + std::string(description));
  io_.OutLine("");
  if (!IsLocalSession()) {
    io_.OutText("Send several CTRL-X to CANCEL.");
    ChooseProtocol(saved_protocol);
  } else {
    SetProtocol(kProtocolLocal);
  }
  std::string name(xmodem_name);
  // Xmodem transmits no file name, so one must be known beforehand. Without an explicit name, the
  // last component of the description serves: "C:\UP\NEW.ZIP" gives "NEW.ZIP".
  if (name.empty()) name = ExtractFileName(description);
  // An empty directory means the door's current one.
  if (!ReceiveInto(directory.empty() ? fs_.CurrentDirectory() : directory, name)) {
    log_.LogLine("error receiving " + std::string(description));
    return false;
  }
  return true;
}

bool FileTransfer::ReceiveInto(const std::string& directory, std::string_view xmodem_name) {
  // Asks only when no valid protocol has been set yet, since the banner and the branches below
  // depend on the letter.
  if (!IsProtocolLetter(protocol_)) SelectProtocol();
  const bool local = protocol_ == kProtocolLocal;
  TransferBanner(local ? std::string_view("Local Upload") : ProtocolName(protocol_),
                 " Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort...");
  std::string host_dir = Host(directory);
  // A missing receiving directory is created, for local uploads too, and the transfer stops if
  // that fails.
  if (!fs_.IsDirectory(host_dir) && !fs_.MakeDirectories(host_dir).ok()) {
    log_.LogLine("Could not create the receiving directory " + directory);
    return false;
  }
  if (local) return LocalUpload(directory);
  std::string name;
  if (IsSingleFileProtocol(protocol_)) {
    // The name ends up in the blank-separated command text as /N=, so a space would cut it in two.
    // Batch protocols carry their own names, and for them the name stays empty, which leaves /N=
    // out.
    if (!IsPlainFileName(xmodem_name)) {
      log_.LogLine("Xmodem upload needs a plain file name, not \"" + std::string(xmodem_name) + "\"");
      return false;
    }
    name = std::string(xmodem_name);
  }
  // The driver gets the door's form of the path in /R= but is started in the mapped host
  // directory.
  return RunDriver(ReceiveArguments(AddBackslash(directory)), name, host_dir) == DriverOutcome::kSucceeded;
}

bool FileTransfer::LocalUpload(const std::string& directory) {
  io_.GotoXY(2, 5);
  io_.WriteCaseColoured("Local upload file : ", false);
  io_.GotoXY(22, 5);
  io_.ColorText(kWhite, kBlue, std::string(50, ' '));
  io_.GotoXY(22, 5);
  // The previous answer is offered as the initial text, so a mistyped path can be corrected
  // instead of typed anew. An empty answer cancels the upload.
  last_upload_file_ = io_.PromptNormal(50, last_upload_file_);
  io_.SetColor(kLightGrey, kBlack);
  if (last_upload_file_.empty()) return false;
  std::string source = Host(last_upload_file_);
  if (!fs_.IsRegularFile(source)) {
    io_.OutLine("");
    io_.OutLine(" Upload file does not exist!!  ");
    io_.OutLine("");
    io_.PressAnyKey();
    return false;
  }
  // The directory is mapped to the host before the name is joined on, so the stored file keeps the
  // name as it was typed, without its source path.
  std::string destination = JoinPath(Host(directory), ExtractFileName(last_upload_file_));
  CopyResult copied = CopyFileForTransfer(fs_, source, destination);
  if (!ReportCopyError(copied, false)) return false;
  log_.LogLine("Upload : " + last_upload_file_);
  return true;
}

}  // namespace plim
