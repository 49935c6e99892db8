/*
 * Creates a uniquely named directory under the system's temporary path, reads and writes files
 * inside it without newline translation, and deletes the tree in the destructor.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace plim::test {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "plim-test-XXXXXX").string();
  // mkdtemp replaces the X characters in templ itself, so path_ is taken only afterwards.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  std::filesystem::path p = Sub(name);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
}

std::string TempDir::Read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(Sub(name), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace plim::test
