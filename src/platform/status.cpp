#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace plim {

Status Status::FromErrno(int err, std::string context) {
  ErrorKind kind = ErrorKind::kIo;
  switch (err) {
    case 0: return Status();
    case ENOENT: case ENOTDIR: kind = ErrorKind::kNotFound; break;
    case EACCES: case EPERM: case EAGAIN: case EBUSY: kind = ErrorKind::kAccessDenied; break;
    case EEXIST: case ENOTEMPTY: kind = ErrorKind::kExists; break;
    case ENOSPC: case EDQUOT: case EFBIG: kind = ErrorKind::kNoSpace; break;
    case EINVAL: case EISDIR: case ENAMETOOLONG: kind = ErrorKind::kInvalid; break;
    default: break;
  }
  if (!context.empty()) context += ": ";
  context += std::strerror(err);
  return Status(kind, err, std::move(context));
}

int Status::DosCode() const {
  switch (kind_) {
    case ErrorKind::kNone: return 0;
    case ErrorKind::kNotFound: return errno_ == ENOTDIR ? 3 : 2;
    case ErrorKind::kAccessDenied: return 5;
    case ErrorKind::kLocked: return 33;
    case ErrorKind::kExists: return 80;
    case ErrorKind::kNoSpace: return 101;
    case ErrorKind::kInvalid: return errno_ == EISDIR ? 5 : 13;
    default: return 100;
  }
}

std::string Status::ToString() const { return ok() ? std::string("OK") : message_; }

}  // namespace plim
