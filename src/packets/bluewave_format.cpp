#include "packets/bluewave_format.h"

#include "packets/packet_writer.h"

namespace plim {

Bytes EncodeBlueWaveInfHeader(const BlueWaveInfHeader& h) {
  ByteWriter w;
  w.U8(3);
  w.CText(h.welcome_file, 13);
  w.Zeros(4 * 13);
  w.Zeros(9);  // registration
  w.U8(0);     // mash type
  w.CText(h.login_name, 43);
  w.CText(h.alias, 43);
  w.Zeros(21);  // password
  w.U8(0);      // password type
  w.U16(h.zone);
  w.U16(h.net);
  w.U16(h.node);
  w.U16(0);  // point
  w.CText(h.sysop_name, 41);
  w.U16(h.control_flags);
  w.CText(h.system_name, 65);
  w.U8(h.max_file_requests);
  w.U16(0);  // is-QWK
  w.Zeros(4);
  w.U16(0);          // user flags
  w.Zeros(10 * 21);  // keywords
  w.Zeros(10 * 21);  // filters
  w.Zeros(3 * 80);   // macros
  w.U16(h.netmail_flags);
  w.U16(0);  // credits
  w.U16(0);  // debits
  w.U8(0);   // can forward
  w.U16(kBlueWaveInfHeaderSize);
  w.U16(kBlueWaveInfAreaSize);
  w.U16(kBlueWaveMixSize);
  w.U16(kBlueWaveFtiSize);
  w.U8(1);   // uses the upload list file
  w.U8(35);  // from/to length
  w.U8(71);  // subject length: the format's longest, as the bases hold them
  w.CText(h.packet_id, 9);
  w.U8(1);      // file list type
  w.Zeros(3);   // auto macro
  w.U16(2000);  // maximum packet size
  w.Zeros(228);
  return w.Take();
}

Bytes EncodeBlueWaveInfArea(const BlueWaveInfArea& a) {
  ByteWriter w;
  w.CText(std::to_string(a.number), 6);
  w.CText(a.tag, 21);
  w.CText(a.title, 50);
  w.U16(a.flags);
  w.U8(a.network_type);
  return w.Take();
}

Bytes EncodeBlueWaveMix(const BlueWaveMix& m) {
  ByteWriter w;
  w.CText(std::to_string(m.area_number), 6);
  w.U16(m.messages);
  w.U16(m.personal);
  w.U32(m.first_fti_offset);
  return w.Take();
}

Bytes EncodeBlueWaveFti(const BlueWaveFti& f) {
  ByteWriter w;
  w.CText(f.from, 36);
  w.CText(f.to, 36);
  w.CText(f.subject, 72);
  w.CText(f.date, 20);
  w.U16(f.number);
  w.U16(f.reply_to);
  w.U16(f.first_reply);
  w.U32(f.text_offset);
  w.U32(f.text_length);
  w.U16(f.flags);
  w.U16(f.orig_zone);
  w.U16(f.orig_net);
  w.U16(f.orig_node);
  return w.Take();
}

std::string BlueWaveFileName(std::string_view packet_name, std::string_view extension) {
  return PacketRootName(packet_name) + "." + std::string(extension);
}

}  // namespace plim
