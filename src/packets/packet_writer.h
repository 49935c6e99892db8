// PacketWriter: the interface through which the mail packer fills one offline mail packet
// (QWK or BlueWave) in the work directory, area by area and message by message, plus the
// small facts about areas and the caller that the writers and the message selection share.
//
// The packer drives a writer like this:
//   Begin()                              create the packet files (truncating old ones)
//   for each area to pack, in order:
//     BeginArea(area)                    QWK: the area's index file; BlueWave: the area's start
//     for each message visited:          (after base.ReadHeader())
//       AddMessage(base, area)           writes it when the format's selection takes it
//     EndArea()                          BlueWave: the area-index record
//   Finish()                             control files, the archiver's list file, closes all
// On any failure, or when the download is given up, Abort() removes every file the writer
// made. The writer never moves last-read pointers: the packer keeps them until the packet
// has been sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace plim {

class MessageBase;
class LogSink;

// One BBS message area as the writers see it, with the BBS's area predicates already
// answered for this caller (the "privileged caller sees it as set" rule applied).
struct PacketArea {
  std::uint16_t number = 0;
  std::string name;  // the BBS's area name
  std::string tag;   // echo tag; empty for most local and netmail areas
  std::string description;
  bool is_message_area = true;     // false for a division marker entry
  bool tagged = false;             // tagged in the caller's settings
  bool caller_has_access = false;  // access granted to the caller's level, or privileged
  bool allows_private = false;
  bool allows_public = false;
  bool is_netmail = false;
  bool is_echomail = false;
  bool allows_anonymous = false;
  bool uses_alias = false;
  bool is_read_only = false;
  bool allows_attach = false;
  bool is_division_begin = false;
  bool is_division_end = false;
};

// The caller, as the writers compare message recipients against.
struct PacketCaller {
  std::string name;
  std::string alias;
  bool privileged = false;  // the caller's level is the node's sysop level
};

// The bulletin files a caller may get in the packet: host paths as configured (empty: none),
// and which of them the caller asked for.
struct PacketBulletins {
  std::string welcome, latest, logoff, files;
  bool want_welcome = false, want_latest = false, want_logoff = false, want_files = false;

  struct Wish {
    std::string path;
    const char* key;  // "Welcome", "Latest", "Logoff", "Files"
  };
  // The wanted, non-empty names in the order welcome, latest, logoff, files.
  std::vector<Wish> Wanted() const;
};

struct DoorConfig;
// Sets the bulletin file names from plim.ini (Welcome, Latest, Logoff, Files) as host paths:
// DOS paths through the DriveX keys, and a relative name counted from the start directory
// (where the sysop keeps plim.ini and the bulletins), never from where the archiver runs.
void ApplyBulletinConfig(const DoorConfig& config, std::string_view start_directory,
                         PacketBulletins* bulletins);

// The name an area is presented under in a packet: its echo tag, or its area name when the
// area has no tag (so the reader shows a name and a reply finds its area again).
std::string PresentedTag(std::string_view tag, std::string_view name);
inline std::string PresentedTag(const PacketArea& area) {
  return PresentedTag(area.tag, area.name);
}

// Whether an area is the Internet gateway area: a netmail area whose tag, upper-cased and
// cut to the 21 characters a BlueWave area list holds, is UUCPBASE (`uucp_base`; empty:
// the BBS has none).
bool IsGatewayArea(const PacketArea& area, std::string_view uucp_base);

// The base name of every packet and reply file: the BBS's packet name, at most 8 characters
// (real configuration files and readers never use more).
std::string PacketRootName(std::string_view packet_name);

// The name a configured file (a bulletin, given with a DOS or host path) has inside the
// packet: its last path component.
std::string PacketMemberName(std::string_view configured);

// The archiver list line for a file-attach message whose subject names the attached file:
// the file's path in the attach directory (host path), or "" when the subject is not a plain
// file name (no '/', '\', drive, "..", wildcard or control character) of a file that exists
// there; a refusal is logged. The subject is written by callers, so nothing else gets in.
std::string AttachListEntry(FileSystem& fs, std::string_view attach_directory, std::string_view subject,
                            LogSink& log);

// A packet file written front to back: appends are collected and written in large pieces,
// so a packet of many small records costs few system calls.
class PacketFileAppender {
 public:
  PacketFileAppender() = default;
  explicit PacketFileAppender(File file) : file_(std::move(file)) {}
  Status Append(const void* data, std::size_t n);
  Status Append(const Bytes& b) { return Append(b.data(), b.size()); }
  // Bytes appended so far (written or pending).
  std::uint64_t size() const { return written_ + pending_.size(); }
  bool is_open() const { return file_.is_open(); }
  Status Flush();
  // Flushes and closes; the first failure is returned.
  Status Close();
  // Closes without writing what is pending.
  void Discard();

 private:
  static constexpr std::size_t kChunk = 256 * 1024;
  File file_;
  Bytes pending_;
  std::uint64_t written_ = 0;
};

// The files a writer makes in the work directory, in creation order, so that the list file
// can name them and Abort can remove them all.
class TrackedFiles {
 public:
  TrackedFiles(FileSystem& fs, std::string work_directory)
      : fs_(fs), work_directory_(std::move(work_directory)) {}
  std::string PathOf(std::string_view name) const;
  // Creates `name` (truncating an old one; `lower_new` as FileSystem::Create) and remembers it.
  Status Create(std::string_view name, bool lower_new, File* file);
  const std::vector<std::string>& names() const { return names_; }
  // Removes every remembered file, and `also` (the list file), and forgets them.
  void RemoveAll(std::string_view also);

 private:
  FileSystem& fs_;
  std::string work_directory_;
  std::vector<std::string> names_;
};

// A message whose attached file went into the packet: marked received in its base once the
// packet has arrived (as the last-read pointers move), never before.
struct ReceivedMark {
  std::uint16_t area = 0;
  std::uint32_t msg_num = 0;
  friend bool operator==(const ReceivedMark&, const ReceivedMark&) = default;
};

class PacketWriter {
 public:
  virtual ~PacketWriter() = default;

  // Creates the packet files in the work directory (old ones are truncated).
  virtual Status Begin() = 0;
  // Starts an area: messages added next belong to it.
  virtual Status BeginArea(const PacketArea& area) = 0;
  // Offers the message the base stands on (its header read). Returns true when the format's
  // selection took it and it was written, false when it was left out; a write failure is an
  // error (the packet is then unusable: Abort it).
  virtual Result<bool> AddMessage(MessageBase& base) = 0;
  // Ends the area begun last.
  virtual Status EndArea() = 0;
  // Writes the control files and the archiver list file and closes everything.
  virtual Status Finish() = 0;
  // Removes every file this writer created (also after Finish).
  virtual void Abort() = 0;

  // The archiver list file name ("qwklist" or "bluelist") in the work directory.
  virtual std::string ListFileName() const = 0;
  // Every packet file made so far (names in the work directory, list file excluded).
  virtual std::vector<std::string> PacketFiles() const = 0;
  // Messages written so far.
  virtual std::uint32_t MessagesWritten() const = 0;
  // The messages to mark received after the packet arrived, in packing order.
  virtual std::vector<ReceivedMark> ReceivedMarks() const { return {}; }
};

}  // namespace plim
