// BufferedFile: a random-access file seen through one in-memory window (4000 bytes for a
// *.MSG message file), so header fields and message text can be read and patched in place
// with few system calls. The window starts at `start`, holds `count` valid bytes of the
// file (or of bytes written and not yet flushed) and is written back when dirty before it
// moves. Bytes written past the end of the file, after a seek beyond it, leave zero bytes
// in the gap, as a plain file does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/shared_file.h"

namespace plim {

class BufferedFile {
 public:
  BufferedFile(SharedFiles& files, std::size_t buffer_size = 4000);
  // Closes (writing a dirty window back) when open.
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Closes first if open; creates the file empty when missing; opens it in `mode`.
  bool Open(std::string_view name, OpenMode mode);
  // Opens only an existing file; false otherwise.
  bool OpenExisting(std::string_view name, OpenMode mode);
  // Opens a file a directory listing named (a host path as on disk, no case resolution);
  // false when it cannot be opened.
  bool OpenFound(const std::string& path, OpenMode mode);
  // Writes a dirty window back and closes; true when both succeeded.
  bool Close();
  // Writes the valid window bytes back at the window start.
  bool Flush();
  // Flushes when dirty, then reads up to a window of bytes at the window start.
  bool Fill();
  bool Write(const void* data, std::size_t count);
  bool Seek(std::uint64_t position);
  // Bytes in the file, counting bytes written and not yet flushed.
  std::uint64_t Size() const;
  std::uint64_t Position() const { return pos_; }
  // The size as known without asking the file: at open, raised by this object's flushes.
  std::uint64_t KnownSize() const { return is_open() ? DataEnd() : 0; }
  // Delivers bytes from the position until count or the end of the file; *got: how many.
  bool Read(void* data, std::size_t count, std::size_t* got);

  bool is_open() const { return file_.is_open(); }
  std::size_t buffer_size() const { return buf_.size(); }

 private:
  bool OpenFile(std::string_view name, OpenMode mode);
  // The window empty at the start of the file just opened.
  bool Opened();
  // Starts an empty window at the position, writing a dirty one back first.
  bool StartWindow(std::uint64_t position);
  std::uint64_t DataEnd() const;

  SharedFiles& files_;
  File file_;
  std::vector<std::uint8_t> buf_;
  bool dirty_ = false;
  std::uint64_t start_ = 0;
  std::size_t count_ = 0;
  std::uint64_t pos_ = 0;
  std::uint64_t size_ = 0;  // the file's size as known: at open, raised by flushes
};

}  // namespace plim
