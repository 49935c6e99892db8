// Status and Result<T>: how every operation of the door reports success or failure.
// A Status is ok or carries an error kind, the errno it came from (0 when none) and a text.
// Results travel by value; nothing in the door throws except EndProcess (process_end.h).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace plim {

enum class ErrorKind {
  kNone,
  kNotFound,      // file, directory, area, record: not there
  kAccessDenied,  // EACCES/EPERM/EAGAIN: another process holds it; retried by shared access
  kExists,        // the name is taken
  kInvalid,       // damaged or foreign data, a bad argument
  kIo,            // any other failure of the operating system
  kNoSpace,       // disk full
  kLocked,        // a lock could not be had within its retries
  kNotSupported,  // the file system or the file cannot do it (no locking, no hard links,
                  // a socket or a device without its driver where a file was opened)
  kCrossDevice,   // a rename or link across two file systems
};

// The one place errno values are read: the kind of failure an errno stands for, and the
// two answers that are no failure but ask for another attempt.
ErrorKind ErrorKindOf(int err);
// The call was interrupted by a signal before it did anything; make it again (EINTR).
bool Interrupted(int err);
// A non-blocking descriptor has nothing to give or room to take now (EAGAIN).
bool WouldBlock(int err);

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status NotFound(std::string msg) { return Status(ErrorKind::kNotFound, 0, std::move(msg)); }
  static Status AccessDenied(std::string msg) { return Status(ErrorKind::kAccessDenied, 0, std::move(msg)); }
  static Status Invalid(std::string msg) { return Status(ErrorKind::kInvalid, 0, std::move(msg)); }
  static Status Io(std::string msg) { return Status(ErrorKind::kIo, 0, std::move(msg)); }
  static Status Locked(std::string msg) { return Status(ErrorKind::kLocked, 0, std::move(msg)); }
  static Status Exists(std::string msg) { return Status(ErrorKind::kExists, 0, std::move(msg)); }
  static Status NotSupported(std::string msg) { return Status(ErrorKind::kNotSupported, 0, std::move(msg)); }
  // The one place errno values become error kinds.
  static Status FromErrno(int err, std::string context);

  bool ok() const { return kind_ == ErrorKind::kNone; }
  ErrorKind kind() const { return kind_; }
  int sys_errno() const { return errno_; }
  // The DOS error code the door's file layer reports for this failure (2 file not found,
  // 3 path not found, 5 access denied, 0 for success); see LastFileError.
  int DosCode() const;
  const std::string& message() const { return message_; }
  std::string ToString() const;

 private:
  Status(ErrorKind kind, int err, std::string msg) : kind_(kind), errno_(err), message_(std::move(msg)) {}
  ErrorKind kind_ = ErrorKind::kNone;
  int errno_ = 0;
  std::string message_;
};

// A value or the Status that explains why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}          // NOLINT: implicit by design
  Result(Status status) : status_(std::move(status)) {}  // NOLINT
  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace plim
