// QwkPacketWriter: builds a QWK packet in the work directory through the PacketWriter
// interface (see packet_writer.h for the calling order; qwk_format.h for the bytes).
//
// Files: messages.dat (block 0 written by Begin), one index file per area begun (created by
// BeginArea even when no message of the area is written), personal.ndx (every message
// addressed to the caller by name or alias), control.dat, door.id, the copies of the wanted
// bulletins (made by Begin) and of attached files (packet_extras.h), and the archiver list
// "qwklist" (written by Finish, when the message count is known).
//
// A QWKE packet (settings.qwke) also holds toreader.ext, the area list for the reader
// (qwke_area_files.h), and a message whose To, From or Subject is longer than the
// header's 25 characters begins with the lines that carry them whole
// (qwke_long_headers.h). A netmail sender is "<name> @ <address>" there, in the header
// and in the From line, where a plain QWK packet has the line "From: <address>" at the
// top of the text (QWKE readers take a From line at the top for the sender's name).
//
// A message whose CHRS kludge names another character set is packed in CP437: its text,
// To, From and Subject (packet_charsets.h); the text is converted before it is cut into
// lines, so a character is never split. The list names every
// packet file explicitly (the index files too), so archivers that match "*.NDX"
// case-sensitively still take them; its lines end in LF, which every archiver on this system
// reads (ARJ takes a CR as part of the name).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packets/packet_charsets.h"
#include "packets/packet_extras.h"
#include "packets/packet_writer.h"
#include "packets/qwk_format.h"
#include "platform/file.h"

namespace plim {

class LogSink;

struct QwkPacketSettings {
  std::string work_directory;  // host path; the packet files are made here
  std::string bbs_name, bbs_city, bbs_phone, sysop_name;
  std::string packet_name;           // the BBS's packet name (cut to 8 for the packet id)
  std::string date_text, time_text;  // now, as MM/DD/YY and h:mmam (the door log's forms)
  PacketCaller caller;
  PacketBulletins bulletins;
  PacketExtraRules extra_rules;  // what never goes into a packet
  std::string attach_directory;  // host path of the BBS's file-attach directory
  std::vector<PacketArea>
      bbs_areas;          // every area of the BBS, 1..AreaCount (control.dat lists the readable ones)
  bool qwke = false;      // the QWKE files and lines (the caller's switch)
  std::string uucp_base;  // tag of the Internet gateway area (UUCPBASE); empty: none
};

struct DoorConfig;
// Fills what plim.ini says about a QWK packet: BBSCity, BBSPhone and UUCPBASE (the bulletins
// come from ApplyBulletinConfig).
void ApplyDoorConfig(const DoorConfig& config, QwkPacketSettings* settings);

class QwkPacketWriter : public PacketWriter {
 public:
  // The packet files are made through `fs`; `log` receives the lines about file attaches
  // left out. Both must outlive the writer.
  QwkPacketWriter(FileSystem& fs, QwkPacketSettings settings, LogSink& log);

  Status Begin() override;
  Status BeginArea(const PacketArea& area) override;
  Result<bool> AddMessage(MessageBase& base) override;
  Status EndArea() override;
  Status Finish() override;
  void Abort() override;

  std::string ListFileName() const override { return std::string(kQwkListName); }
  std::vector<std::string> PacketFiles() const override { return files_.names(); }
  std::uint32_t MessagesWritten() const override { return messages_written_; }

 private:
  std::string PathOf(std::string_view name) const { return files_.PathOf(name); }
  Status CreateTracked(std::string_view name, File* file) {
    return files_.Create(name, /*lower_new=*/true, file);
  }
  // The message's text lines, each ended by 0xE3, after `header_lines`, into text_.
  void CollectText(std::string_view text, std::string_view header_lines, std::uint32_t number);
  std::string ToReaderText() const;
  std::vector<std::string> ListLines() const;

  FileSystem& fs_;
  QwkPacketSettings settings_;
  LogSink& log_;
  PacketFileAppender messages_;
  std::uint32_t next_block_ = 0;
  bool in_area_ = false;
  PacketArea area_;
  File area_index_;
  Bytes area_records_;
  Bytes personal_records_;
  std::string text_;       // the current message's text, reused between messages
  std::string raw_text_;   // its text as the base holds it
  std::string converted_;  // its text in CP437, when it is in another set
  PacketCharsets charsets_;
  std::uint32_t messages_written_ = 0;
  TrackedFiles files_;   // packet files created, in creation order
  PacketExtras extras_;  // bulletins and attached files copied in
};

}  // namespace plim
