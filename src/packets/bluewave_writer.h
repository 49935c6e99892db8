// BlueWavePacketWriter: builds a BlueWave packet in the work directory through the
// PacketWriter interface (calling order in packet_writer.h; bytes in bluewave_format.h).
//
// Begin creates <root>.inf (header and one area record per message area of the BBS, written
// at once), <root>.mix, <root>.fti and <root>.dat; EndArea appends the area's .mix record
// (also for an area without messages); Finish writes the archiver list "bluelist" (lines
// ended by LF: every archiver on this system reads them, ARJ would take a CR as part of the
// name). Begin also copies the wanted bulletins in (packet_extras.h); the .inf names the
// welcome bulletin only when it is in the packet. Personal mail (private and to the
// caller's name, or to the alias, or any message for a privileged caller) is what the .mix
// counts; the .fti private flag is the message's own private attribute. A personal file
// attach whose file lies in the attach directory is copied in and gets flag 0x0010; the
// writer notes the message (ReceivedMarks), and the download marks it received in its base
// once the packet has arrived. A message whose CHRS kludge names another character set is
// packed in CP437: text, From, To and Subject (packet_charsets.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packets/bluewave_format.h"
#include "packets/packet_charsets.h"
#include "packets/packet_extras.h"
#include "packets/packet_writer.h"
#include "platform/file.h"

namespace plim {

class LogSink;

struct BlueWavePacketSettings {
  std::string work_directory;  // host path; the packet files are made here
  std::string packet_name;     // the BBS's packet name (cut to 8)
  std::string bbs_name, sysop_name;
  std::uint16_t zone = 0, net = 0, node = 0;  // MainZone, mainnet, mainnode
  bool no_config = true;                      // noconfig
  std::int16_t blue_freqs = 1;                // bluefreqs
  // Netmail permissions announced to the reader.
  bool net_crash = false, mail_attach = false, kill_sent = false, hold = false, immediate = false,
       file_request = false, direct = false;
  std::string uucp_base;  // tag of the Internet gateway area (UUCPBASE); empty: none
  PacketCaller caller;
  PacketBulletins bulletins;
  PacketExtraRules extra_rules;       // what never goes into a packet
  std::string attach_directory;       // host path of the BBS's file-attach directory
  std::vector<PacketArea> bbs_areas;  // every area of the BBS, 1..AreaCount
};

struct DoorConfig;
// Fills what plim.ini says about a BlueWave packet: the main address, bluefreqs, noconfig,
// the netmail permissions and UUCPBASE (the bulletins come from ApplyBulletinConfig).
void ApplyDoorConfig(const DoorConfig& config, BlueWavePacketSettings* settings);

class BlueWavePacketWriter : public PacketWriter {
 public:
  // The packet files are made through `fs`; `log` receives the lines about file attaches
  // left out. Both must outlive the writer.
  BlueWavePacketWriter(FileSystem& fs, BlueWavePacketSettings settings, LogSink& log);

  Status Begin() override;
  Status BeginArea(const PacketArea& area) override;
  Result<bool> AddMessage(MessageBase& base) override;
  Status EndArea() override;
  Status Finish() override;
  void Abort() override;

  std::string ListFileName() const override { return std::string(kBlueWaveListName); }
  std::vector<std::string> PacketFiles() const override { return files_.names(); }
  std::uint32_t MessagesWritten() const override { return messages_written_; }

  // The .inf header and area records as Begin writes them.
  Bytes InfBytes() const;

  std::vector<ReceivedMark> ReceivedMarks() const override { return received_marks_; }

 private:
  std::string PathOf(std::string_view name) const { return files_.PathOf(name); }
  Status CreateTracked(std::string_view name, File* file) {
    return files_.Create(name, /*lower_new=*/false, file);
  }
  // The .dat bytes of a message whose text is `text`, into text_.
  void CollectText(std::string_view text);

  FileSystem& fs_;
  BlueWavePacketSettings settings_;
  LogSink& log_;
  PacketFileAppender mix_, fti_, dat_;
  bool in_area_ = false;
  PacketArea area_;
  std::uint32_t area_written_ = 0, area_personal_ = 0, area_first_fti_ = 0;
  std::string text_;       // the current message's .dat bytes, reused between messages
  std::string raw_text_;   // the text as the base gives it, before line feeds are dropped
  std::string converted_;  // that text in CP437, when it is in another set
  PacketCharsets charsets_;
  std::uint32_t messages_written_ = 0;
  TrackedFiles files_;
  PacketExtras extras_;         // bulletins and attached files copied in
  std::string welcome_member_;  // the welcome bulletin's name in the packet, once copied
  std::vector<ReceivedMark> received_marks_;
};

}  // namespace plim
