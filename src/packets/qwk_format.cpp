/*
 * Builds the fixed-size records and the text members of a QWK packet in memory, leaving all file
 * writing to the caller. The binary blocks start as blanks and have fields laid over them, so a
 * field that is not written stays blank. The text members are read by line position or keyword, so
 * the order of the AddLine calls is the format.
 */
#include "packets/qwk_format.h"

#include "packets/mbf_float.h"

namespace plim {

namespace {

void AddLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

}  // namespace

Bytes QwkProducerBlock() {
  Bytes block = BlankQwkBlock();
  PutQwkField(block, QwkField{0, kQwkBlockSize},
              "Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved");
  return block;
}

Bytes EncodeQwkHeader(const QwkHeader& h) {
  namespace f = qwk_field;
  Bytes block = BlankQwkBlock();
  block[f::kStatus.offset] = static_cast<std::uint8_t>(h.status);
  PutQwkField(block, f::kNumber, std::to_string(h.number));
  PutQwkField(block, f::kDate, h.date);
  PutQwkField(block, f::kTime, h.time);
  PutQwkField(block, f::kTo, h.to);
  PutQwkField(block, f::kFrom, h.from);
  PutQwkField(block, f::kSubject, h.subject);
  // The packet writer caps the text at kQwkMaxTextBlocks, so with the header the count is at most
  // 999,999 and fills the six digits; PutQwkField would silently drop further ones.
  PutQwkField(block, f::kBlocks, std::to_string(h.blocks));
  block[f::kActive.offset] = kQwkActiveFlag;
  // Binary, low byte first, unlike the decimal text of the other number fields.
  StoreU16(&block[f::kConference.offset], h.conference);
  return block;
}

Bytes EncodeQwkIndexRecord(std::uint32_t header_number) {
  const MbfBytes mbf = EncodeMbf(header_number);
  return Bytes{mbf[0], mbf[1], mbf[2], mbf[3], 0};
}

std::string QwkIndexName(std::uint16_t area_number) {
  std::string digits = std::to_string(area_number);
  // The size test also keeps the unsigned subtraction from wrapping: 7 becomes "007", 1234 stays.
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
  // The count less one: three conferences give "2". The cast comes first so that an empty list
  // gives "-1", not a huge unsigned value.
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
