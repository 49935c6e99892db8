/*
 * Sorts errno values into the door's error kinds and maps those to DOS error codes. FromErrno
 * keeps the raw number beside the kind, because DosCode needs it where one kind covers several
 * errnos.
 */
#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace plim {

ErrorKind ErrorKindOf(int err) {
  switch (err) {
    case 0:
      return ErrorKind::kNone;
    case ENOENT:
    case ENOTDIR:
      return ErrorKind::kNotFound;
    case EACCES:
    case EPERM:
    case EAGAIN:
    case EBUSY:
      return ErrorKind::kAccessDenied;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorKind::kExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorKind::kNoSpace;
    case EINVAL:
    case EISDIR:
    case ENAMETOOLONG:
      return ErrorKind::kInvalid;
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS:
    case EMLINK:
    case ENXIO:
    case ENODEV:
      return ErrorKind::kNotSupported;
    case EXDEV:
      return ErrorKind::kCrossDevice;
    default:
      return ErrorKind::kIo;
  }
}

bool Interrupted(int err) {
  return err == EINTR;
}

bool WouldBlock(int err) {
  // POSIX allows the two values to differ, though on Linux they are the same.
  return err == EAGAIN || err == EWOULDBLOCK;
}

Status Status::FromErrno(int err, std::string context) {
  // An errno of 0 gives an ok Status and drops the context.
  if (err == 0) return Status();
  if (!context.empty()) context += ": ";
  context += std::strerror(err);
  return Status(ErrorKindOf(err), err, std::move(context));
}

int Status::DosCode() const {
  switch (kind_) {
    case ErrorKind::kNone:
      return 0;
    case ErrorKind::kNotFound:
      // ENOENT and ENOTDIR share kNotFound, and the kept errno splits them again: ENOTDIR gives 3,
      // everything else 2, including a Status made by NotFound with errno 0.
      return errno_ == ENOTDIR ? 3 : 2;
    case ErrorKind::kAccessDenied:
      return 5;
    case ErrorKind::kLocked:
      return 33;
    case ErrorKind::kExists:
      return 80;
    case ErrorKind::kNoSpace:
      return 101;
    case ErrorKind::kInvalid:
      return errno_ == EISDIR ? 5 : 13;
    case ErrorKind::kCrossDevice:
      return 17;
    default:
      return 100;
  }
}

std::string Status::ToString() const {
  return ok() ? std::string("OK") : message_;
}

}  // namespace plim
