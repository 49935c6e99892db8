/*
 * Picks the message-base class from the area's type and returns it unopened; a Fido base keeps its
 * preset default zone when the area's zone is 0.
 */
#include "bbsdata/message_base_factory.h"

#include "msgbase/fido_msg_base.h"
#include "msgbase/squish_base.h"

namespace plim {

std::unique_ptr<MessageBase> StandardBaseFactory::Make(const AreaInfo& area) {
  if (area.IsMsgBase()) {
    FidoAreaOptions o;
    if (area.address.zone != 0) o.default_zone = area.address.zone;
    o.echomail = area.IsEchoMail();
    return std::make_unique<FidoMsgBase>(files_, o);
  }
  return std::make_unique<SquishBase>(files_);
}

}  // namespace plim
