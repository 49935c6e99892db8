// ProbeTerminal: a scripted caller's terminal for the detection tests. It records what the
// door sends and answers the probes as a terminal of the given kind would, as soon as the
// probe arrives; purging the input drops unread answers, as a line driver does.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/connection.h"
#include "support/without_colours.h"

namespace plim::test {

struct TerminalAnswers {
  std::string rip;            // answer to ESC "[!"
  std::string max;            // answer to FF "~" 7F FF
  std::string avatar_ansi;    // answer to 16 08 02 "F" ESC "[6n"
  std::string screen_length;  // answer to a lone ESC "[6n"
};

class ProbeTerminal : public Connection {
 public:
  explicit ProbeTerminal(TerminalAnswers answers) : answers_(std::move(answers)) {}

  ConnectionKind kind() const override { return ConnectionKind::kStdio; }
  Status Initialize() override { return Status::Ok(); }
  void Deinitialize() override {}
  bool Carrier() override { return carrier; }
  bool DataReady() override { return pos_ < input_.size(); }
  void Send(std::string_view bytes) override {
    output.append(bytes);
    Answer();
    while (next_rule_ < rules_.size()) {
      const std::size_t at = output.find(rules_[next_rule_].first, rule_scanned_);
      if (at == std::string::npos) break;
      rule_scanned_ = at + rules_[next_rule_].first.size();
      input_ += rules_[next_rule_++].second;
    }
  }
  int Receive() override { return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_++]) : -1; }
  void PurgeInput() override { pos_ = input_.size(); }
  void PurgeOutput() override {}
  void FlushOutput() override {}
  void SetDtr(bool raise) override {
    if (!raise) carrier = false;
  }
  std::string DriverInfo() override { return "probe terminal"; }
  void SetSpeed(std::uint32_t, bool) override {}
  ChildStreams ForChild() const override { return {}; }

  // Keys the caller types (after the answers queued so far).
  void Type(std::string_view keys) { input_.append(keys); }
  // Keys the caller types once `text` has arrived (after what the earlier rules matched):
  // rules fire one after the other, each once, so a purge cannot lose them.
  void TypeAfter(std::string text, std::string keys) { rules_.push_back({std::move(text), std::move(keys)}); }

  bool carrier = true;
  std::string output;
  int rip_probes = 0, max_probes = 0, avatar_probes = 0, length_probes = 0;

 private:
  // Looks at the output not yet examined for whole probes.
  void Answer() {
    for (;;) {
      const std::string_view rest = std::string_view(output).substr(scanned_);
      struct Probe {
        std::string_view bytes;
        const std::string* answer;
        int* count;
      };
      const Probe probes[] = {
          {std::string_view("\x16\x08\x02"
                            "F\x1b[6n"),
           &answers_.avatar_ansi, &avatar_probes},
          {"\x1b[6n", &answers_.screen_length, &length_probes},
          {"\x1b[!", &answers_.rip, &rip_probes},
          {"\xff~\x7f\xff", &answers_.max, &max_probes},
      };
      std::size_t best = std::string_view::npos;
      const Probe* found = nullptr;
      for (const Probe& p : probes) {
        const std::size_t at = rest.find(p.bytes);
        if (at < best) {
          best = at;
          found = &p;
        }
      }
      if (found == nullptr) return;
      ++*found->count;
      input_ += *found->answer;
      scanned_ += best + found->bytes.size();
    }
  }

  TerminalAnswers answers_;
  std::vector<std::pair<std::string, std::string>> rules_;
  std::size_t next_rule_ = 0;
  std::size_t rule_scanned_ = 0;
  std::string input_;
  std::size_t pos_ = 0;
  std::size_t scanned_ = 0;
};

}  // namespace plim::test
