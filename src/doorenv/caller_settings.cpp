#include "doorenv/caller_settings.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "doorenv/text_rules.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace {

// The byte the door's instances lock among themselves while they append: far beyond any
// record, so it never blocks a reader or an in-place write.
constexpr std::uint64_t kAppendLockOffset = std::uint64_t{1} << 62;
constexpr std::size_t kRecordsPerRead = 64;
// The protocol code holds the low three bytes of its old 32-bit field; the top byte is the
// plain-QWK switch.
constexpr std::uint32_t kProtocolMask = 0x00FFFFFF;

std::int32_t SignExtend24(std::uint32_t v) {
  return static_cast<std::int32_t>(v ^ 0x00800000u) - 0x00800000;
}

struct Found {
  std::uint64_t index;
  UserSettings record;
};

Status FileStatus(SharedFiles& files, const std::string& what) {
  return Status::Io(what + " (DOS error " + std::to_string(files.LastFileError()) + ")");
}

// The number of whole records in the file.
Result<std::uint64_t> RecordCount(const File& file) {
  Result<std::uint64_t> size = file.Size();
  if (!size.ok()) return size.status();
  return *size / kUserSettingsSize;
}

// The first record from `from` on (up to `count`) that matches `given`.
Result<std::optional<Found>> FindMatch(SharedFiles& files, const File& file, const UserSettings& given,
                                       std::uint64_t from, std::uint64_t count) {
  std::vector<std::uint8_t> buf(kRecordsPerRead * kUserSettingsSize);
  for (std::uint64_t index = from; index < count;) {
    std::uint64_t batch = std::min<std::uint64_t>(kRecordsPerRead, count - index);
    std::size_t got = 0;
    if (!files.ReadWithRetry(file, index * kUserSettingsSize, buf.data(), batch * kUserSettingsSize, &got))
      return FileStatus(files, "read of " + file.path());
    std::uint64_t whole = got / kUserSettingsSize;
    for (std::uint64_t k = 0; k < whole; ++k) {
      UserSettings stored = DecodeUserSettings(buf.data() + k * kUserSettingsSize);
      if (SettingsMatch(stored, given)) return std::optional<Found>(Found{index + k, std::move(stored)});
    }
    if (whole < batch) break;  // the file was cut short meanwhile
    index += batch;
  }
  return std::optional<Found>();
}

Status WriteRecord(SharedFiles& files, File& file, std::uint64_t index, const UserSettings& s) {
  Bytes bytes = EncodeUserSettings(s);
  if (!files.WriteWithRetry(file, index * kUserSettingsSize, bytes.data(), bytes.size()))
    return FileStatus(files, "write of " + file.path());
  return Status::Ok();
}

// Under the append lock: looks again at the records other nodes appended since `scanned`;
// the first match among them is returned, else `record` is appended after the last whole
// record and nullopt returned.
Result<std::optional<Found>> FindOrAppend(SharedFiles& files, File& file, const UserSettings& record,
                                          std::uint64_t scanned) {
  // Without the lock after all its retries the record is appended anyway: losing the
  // caller's settings is worse than the small chance of meeting another writer.
  bool locked = files.LockRange(file, kAppendLockOffset, 1) == 0;
  Result<std::optional<Found>> result = std::optional<Found>();
  Result<std::uint64_t> count = RecordCount(file);
  if (!count.ok()) {
    result = count.status();
  } else {
    result = FindMatch(files, file, record, scanned, *count);
    if (result.ok() && !result->has_value()) {
      Status s = WriteRecord(files, file, *count, record);
      if (!s.ok()) result = s;
    }
  }
  if (locked) (void)files.UnlockRange(file, kAppendLockOffset, 1);
  return result;
}

Result<File> OpenSettingsFile(SharedFiles& files, std::string_view path) {
  // Never truncates: another node may create the file at the same moment.
  return File::OpenOrCreate(files.HostPath(path), /*lower_new=*/true);
}

// Opens (or creates) the settings file and finds the first record matching `settings`;
// none: `settings` is appended and nullopt returned. The open file is left in `file`.
Result<std::optional<Found>> FindOrAppendRecord(SharedFiles& files, std::string_view path,
                                                const UserSettings& settings, File* file) {
  Result<File> opened = OpenSettingsFile(files, path);
  if (!opened.ok()) return opened.status();
  *file = std::move(opened).value();
  Result<std::uint64_t> count = RecordCount(*file);
  if (!count.ok()) return count.status();
  Result<std::optional<Found>> found = FindMatch(files, *file, settings, 0, *count);
  if (found.ok() && !found->has_value()) found = FindOrAppend(files, *file, settings, *count);
  return found;
}

}  // namespace

Bytes EncodeUserSettings(const UserSettings& s) {
  ByteWriter w;
  w.LengthPrefixed(s.name, 40);
  w.LengthPrefixed(s.alias, 40);
  w.U16(static_cast<std::uint16_t>(s.level));
  w.U32(s.last_user_date);
  for (std::uint8_t t : s.tagged) w.U8(t);
  w.U32(static_cast<std::uint32_t>(s.archiver));
  w.U32((static_cast<std::uint32_t>(s.protocol) & kProtocolMask) | std::uint32_t{s.plain_qwk} << 24);
  w.U8(s.include_welcome);
  w.U8(s.include_latest);
  w.U8(s.include_logoff);
  w.U8(s.include_new_files);
  return w.Take();
}

UserSettings DecodeUserSettings(const std::uint8_t* data) {
  ByteReader r(data, kUserSettingsSize);
  UserSettings s;
  s.name = r.LengthPrefixed(40);
  s.alias = r.LengthPrefixed(40);
  s.level = r.I16();
  s.last_user_date = r.U32();
  for (std::uint8_t& t : s.tagged) t = r.U8();
  s.archiver = r.I32();
  const std::uint32_t protocol_and_switch = r.U32();
  s.protocol = SignExtend24(protocol_and_switch & kProtocolMask);
  s.plain_qwk = static_cast<std::uint8_t>(protocol_and_switch >> 24);
  s.include_welcome = r.U8();
  s.include_latest = r.U8();
  s.include_logoff = r.U8();
  s.include_new_files = r.U8();
  return s;
}

bool SettingsMatch(const UserSettings& stored, const UserSettings& given) {
  using doorenv::UpperAscii;
  auto same = [](const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && UpperAscii(a) == UpperAscii(b);
  };
  return same(stored.name, given.name) || same(stored.alias, given.alias);
}

UserSettings SessionCallerSettings(std::string_view name, std::string_view alias, std::int16_t level) {
  UserSettings s;
  s.name = doorenv::Cut(name, 40);
  s.alias = doorenv::Cut(alias, 40);
  s.level = level;
  return s;
}

std::string CallerSettingsPath(std::string_view start_directory) {
  return JoinPath(start_directory, kCallerSettingsFileName);
}

Status LoadCallerSettings(SharedFiles& files, std::string_view path, std::uint32_t now_stamp,
                          UserSettings& settings) {
  settings.last_user_date = now_stamp;
  File file;
  Result<std::optional<Found>> found = FindOrAppendRecord(files, path, settings, &file);
  if (!found.ok()) return found.status();
  if (found->has_value()) {
    // The stored record, but the level the BBS gave this session: a level kept in the
    // file must never raise (or keep) a caller's access above what the BBS says today.
    const std::int16_t session_level = settings.level;
    settings = (*found)->record;
    settings.level = session_level;
    settings.last_user_date = now_stamp;
  }
  return Status::Ok();
}

Status SaveCallerSettings(SharedFiles& files, std::string_view path, const UserSettings& settings) {
  File file;
  Result<std::optional<Found>> found = FindOrAppendRecord(files, path, settings, &file);
  if (!found.ok()) return found.status();
  if (found->has_value()) return WriteRecord(files, file, (*found)->index, settings);
  return Status::Ok();
}

}  // namespace plim
