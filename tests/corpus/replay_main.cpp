// Replays saved fuzz inputs through a fuzz target's entry point, without libFuzzer: every
// regular file under the directories (or the files) named on the command line, in name
// order. Built with each fuzz/fuzz_*.cpp in the test build, so the seeds and the findings
// kept in tests/corpus/fuzz/ run under the sanitizers in every `make test`. A target's own
// abort or a sanitizer report fails the run; otherwise it prints the count and exits 0.
//
// The targets' scratch files go to a private temporary directory, removed afterwards.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path p(argv[i]);
    if (fs::is_regular_file(p)) {
      inputs.push_back(p);
    } else if (fs::is_directory(p)) {
      for (const auto& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else {
      std::fprintf(stderr, "replay: no inputs at %s\n", argv[i]);  // a target without findings
    }
  }
  std::sort(inputs.begin(), inputs.end());

  std::string scratch = (fs::temp_directory_path() / "plim-replay-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) return 2;
  ::setenv("TMPDIR", scratch.c_str(), 1);

  for (const fs::path& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", p.c_str(), bytes.size());
    (void)LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  std::printf("replay: %zu inputs, no crash\n", inputs.size());
  return 0;
}
