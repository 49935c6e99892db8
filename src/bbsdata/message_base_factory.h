// MessageBaseFactory: makes the MessageBase object that fits an area's base type -
// FidoMsgBase for a *.MSG area (BaseType 1), SquishBase for every other value. OpenArea
// takes it by reference so tests can count and fake the objects it makes.
#pragma once

#include <memory>

#include "bbsdata/area_info.h"
#include "common/shared_file.h"
#include "msgbase/message_base.h"

namespace plim {

class MessageBaseFactory {
 public:
  virtual ~MessageBaseFactory() = default;
  // A new, unopened base for `area`.
  virtual std::unique_ptr<MessageBase> Make(const AreaInfo& area) = 0;
};

// The real bases over the shared-file layer (which must outlive every base made).
class StandardBaseFactory : public MessageBaseFactory {
 public:
  explicit StandardBaseFactory(SharedFiles& files) : files_(files) {}
  std::unique_ptr<MessageBase> Make(const AreaInfo& area) override;

 private:
  SharedFiles& files_;
};

}  // namespace plim
