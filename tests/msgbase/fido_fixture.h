// A *.MSG area in a temporary directory for the FidoMsgBase tests: the shared-file layer
// over a fake clock, and helpers that build message files byte by byte.
#pragma once

#include <memory>
#include <string>

#include "common/shared_file.h"
#include "msgbase/fido_header.h"
#include "msgbase/fido_msg_base.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim::test {

class FidoArea {
 public:
  FidoArea() : clock_(1700000000), files_(HostFileSystem(), paths_, clock_) {}

  const std::string& dir() const { return tmp_.path(); }
  SharedFiles& files() { return files_; }
  FakeClock& clock() { return clock_; }
  TempDir& tmp() { return tmp_; }
  PathMap& paths() { return paths_; }

  // A base over the area directory, opened.
  std::unique_ptr<FidoMsgBase> Open(FidoAreaOptions options = {}) {
    auto base = std::make_unique<FidoMsgBase>(files_, options);
    base->SetMsgPath(dir());
    (void)base->OpenMsgBase();
    return base;
  }

  // Writes a message file: the header bytes, then the text as given.
  void WriteMessage(const std::string& name, const FidoHeader& h, const std::string& text) {
    Bytes b = EncodeFidoHeader(h);
    tmp_.Write(name, std::string(b.begin(), b.end()) + text);
  }
  std::string Read(const std::string& name) const { return tmp_.Read(name); }

 private:
  TempDir tmp_;
  PathMap paths_;
  FakeClock clock_;
  SharedFiles files_;
};

inline FidoHeader SampleHeader(std::string subject = "Hello") {
  FidoHeader h;
  h.from = "Ann Sender";
  h.to = "Bob Reader";
  h.subject = std::move(subject);
  h.date_text = "05 Jul 97  14:30:00";
  h.orig_net = 250;
  h.orig_node = 100;
  h.dest_net = 123;
  h.dest_node = 4;
  return h;
}

// Stores one message through the interface, as the reply importers do.
inline std::uint16_t Post(FidoMsgBase& base, const std::string& subject, const std::string& text = "Body") {
  base.StartNewMsg();
  base.SetLocal(true);
  base.SetFrom("Ann Sender");
  base.SetTo("Bob Reader");
  base.SetSubj(subject);
  base.SetDate("07-05-97");
  base.SetTime("14:30");
  base.WriteLine(text);
  return base.WriteMsg();
}

}  // namespace plim::test
