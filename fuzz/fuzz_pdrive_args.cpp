// The transfer driver adapter's reading of outside input: a command tail (any bytes), the
// batch list text, and telnet framing from the caller's line, which must decode whatever
// arrives and give back exactly the data that was escaped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "transfer/driver_adapter_args.h"
#include "transfer/driver_adapter_plan.h"
#include "transfer/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)plim::ParseAdapterArguments(plim::SplitCommandTail(input));
  (void)plim::BatchListNames(input);

  plim::TelnetDecoder decoder;
  std::string out;
  decoder.Decode(input.substr(0, size / 2), out);
  decoder.Decode(input.substr(size / 2), out);
  if (out.size() > size) std::abort();

  std::string wire, back;
  plim::TelnetEscape(input, wire);
  plim::TelnetDecoder fresh;
  fresh.Decode(wire, back);
  if (back != input) std::abort();
  return 0;
}
