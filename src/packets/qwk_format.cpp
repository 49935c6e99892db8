#include "packets/qwk_format.h"

#include "packets/mbf_float.h"

namespace plim {

namespace {

// Writes `text` cut to `width` into the space-filled block at `offset`.
void PutField(Bytes& block, std::size_t offset, std::size_t width, std::string_view text) {
  const std::size_t n = std::min(width, text.size());
  for (std::size_t i = 0; i < n; ++i) block[offset + i] = static_cast<std::uint8_t>(text[i]);
}

void AddLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

}  // namespace

Bytes QwkProducerBlock() {
  Bytes block(kQwkBlockSize, ' ');
  PutField(block, 0, kQwkBlockSize, "Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved");
  return block;
}

Bytes EncodeQwkHeader(const QwkHeader& h) {
  Bytes block(kQwkBlockSize, ' ');
  block[0] = static_cast<std::uint8_t>(h.status);
  PutField(block, 1, 7, std::to_string(h.number));
  PutField(block, 8, 8, h.date);
  PutField(block, 16, 5, h.time);
  PutField(block, 21, 25, h.to);
  PutField(block, 46, 25, h.from);
  PutField(block, 71, 25, h.subject);
  PutField(block, 116, 6, std::to_string(h.blocks));
  block[122] = 0xE1;
  StoreU16(&block[123], h.conference);
  return block;
}

Bytes EncodeQwkIndexRecord(std::uint32_t header_number) {
  const MbfBytes mbf = EncodeMbf(header_number);
  return Bytes{mbf[0], mbf[1], mbf[2], mbf[3], 0};
}

std::string QwkIndexName(std::uint16_t area_number) {
  std::string digits = std::to_string(area_number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits + ".ndx";
}

std::string QwkControlText(const QwkControlInfo& info) {
  std::string out;
  AddLine(out, info.bbs_name);
  AddLine(out, info.bbs_city);
  AddLine(out, info.bbs_phone);
  AddLine(out, info.sysop_name + " Sysop");
  AddLine(out, "0," + info.packet_id);
  AddLine(out, info.date_text + "," + info.time_text);
  AddLine(out, info.caller_name);
  AddLine(out, " ");
  AddLine(out, "0");
  AddLine(out, std::to_string(info.message_count));
  AddLine(out, std::to_string(static_cast<long>(info.conferences.size()) - 1));
  for (const QwkConference& c : info.conferences) {
    AddLine(out, std::to_string(c.number));
    AddLine(out, c.name);
  }
  AddLine(out, info.welcome);
  AddLine(out, info.latest);
  AddLine(out, info.logoff);
  AddLine(out, "0");
  return out;
}

std::string QwkDoorIdText(std::string_view bbs_name) {
  std::string out;
  AddLine(out, "DOOR = PLIM");
  AddLine(out, "VERSION = 0.00");
  AddLine(out, "SYSTEM = " + std::string(bbs_name));
  AddLine(out, "CONTROLNAME = QWKMAIL");
  AddLine(out, "CONTROLTYPE = ADD");
  AddLine(out, "CONTROLTYPE = DROP");
  return out;
}

}  // namespace plim
