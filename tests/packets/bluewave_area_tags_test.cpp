// The tags a BlueWave packet shows its areas under: at most 20 characters, unique, the
// same in the packet's .INF as the importer expects back in a reply.
#include "packets/bluewave_area_tags.h"

#include <gtest/gtest.h>

#include "common/log_sink.h"
#include "packets/bluewave_format.h"
#include "packets/bluewave_writer.h"
#include "platform/host_files.h"

namespace plim {
namespace {

TEST(BlueWaveAreaTagsTest, LongTagsAreCutToUniqueTags) {
  const std::vector<std::string> given = {
      "fido", "a_very_long_echo_area_one", "A_VERY_LONG_ECHO_AREA_TWO", "A_VERY_LONG_ECHO_ARE",
      "",     "A_VERY_LONG_ECHO_A~1",      "EXACTLY_TWENTY_CHARS",      "ANOTHER_TAG_OF_21_CHR"};
  EXPECT_EQ(BlueWavePresentedTags(given),
            (std::vector<std::string>{"FIDO", "A_VERY_LONG_ECHO_A~2", "A_VERY_LONG_ECHO_A~3",
                                      "A_VERY_LONG_ECHO_ARE", "", "A_VERY_LONG_ECHO_A~1",
                                      "EXACTLY_TWENTY_CHARS", "ANOTHER_TAG_OF_21_CH"}));
}

// The .INF the writer makes holds the same tags: a reply names its area by them.
TEST(BlueWaveAreaTagsTest, TheInfShowsThePresentedTags) {
  RecordingLogSink log;
  BlueWavePacketSettings settings;
  settings.packet_name = "MUFFIN";
  for (std::uint16_t n = 1; n <= 3; ++n) {
    PacketArea a;
    a.number = n;
    a.tag = n == 3 ? "SHORT" : "A_VERY_LONG_ECHO_AREA_" + std::to_string(n);
    a.caller_has_access = true;
    settings.bbs_areas.push_back(a);
  }
  const Bytes inf = BlueWavePacketWriter(HostFileSystem(), settings, log).InfBytes();
  ASSERT_EQ(inf.size(), kBlueWaveInfHeaderSize + 3 * kBlueWaveInfAreaSize);
  std::vector<std::string> tags;
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t* rec = inf.data() + kBlueWaveInfHeaderSize + i * kBlueWaveInfAreaSize;
    tags.emplace_back(reinterpret_cast<const char*>(rec + 6));  // NUL-terminated within 21 bytes
  }
  EXPECT_EQ(tags, BlueWavePresentedTags({"A_VERY_LONG_ECHO_AREA_1", "A_VERY_LONG_ECHO_AREA_2", "SHORT"}));
  EXPECT_NE(tags[0], tags[1]);
}

}  // namespace
}  // namespace plim
