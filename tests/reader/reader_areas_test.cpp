// The caller's areas changed in the real reader: in a QWKE packet MultiMail lists the
// caller's areas as subscribed or not; the caller subscribes to one and drops another,
// MultiMail sends the changes in its reply packet (TODOOR.EXT), the door takes them into
// the caller's tags (the sysop lets callers change areas offline), and the next packet
// holds the one area's mail and not the other's.
#include <gtest/gtest.h>

#include <filesystem>

#include "doorenv/caller_settings.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "reader/reader_journey.h"

namespace plim::test {
namespace {

const ReaderArea* Listed(const ReaderPacket& packet, int number) {
  return packet.Find(std::to_string(number));
}

TEST(ReaderAreasTest, SubscribingAndDroppingInTheReaderChangesTheNextPacket) {
  ReaderCase c{"QwkePrm", PacketFormat::kQwke};
  c.untagged = reader_area::kRealNames;
  c.offline_config = true;
  if (std::string why = MissingProgramsFor(c); !why.empty()) GTEST_SKIP() << why;
  ReaderJourney journey(c);
  ASSERT_TRUE(journey.DownloadAndRead()) << journey.error();
  const int added = reader_area::kRealNames, dropped = reader_area::kAliases;
  {
    const ReaderArea* a = Listed(journey.packet(), added);
    const ReaderArea* d = Listed(journey.packet(), dropped);
    ASSERT_TRUE(a && d);
    EXPECT_FALSE(a->subscribed);
    EXPECT_EQ(a->total, 0);
    EXPECT_TRUE(d->subscribed);
    EXPECT_GT(d->total, 0);
  }
  ASSERT_TRUE(journey.reader().ChangeSubscription(std::to_string(added), true)) << journey.reader().error();
  ASSERT_TRUE(journey.reader().ChangeSubscription(std::to_string(dropped), false))
      << journey.reader().error();
  const std::string reply = journey.reader().Close();
  ASSERT_FALSE(reply.empty()) << "the reader saved no reply packet; " << journey.reader().error();

  ASSERT_TRUE(journey.local().Upload(reply)) << journey.local().error();
  const std::string log = journey.door().Log();
  EXPECT_NE(log.find("TODOOR.EXT: added area RealNames"), std::string::npos) << log;
  EXPECT_NE(log.find("TODOOR.EXT: dropped area Aliases"), std::string::npos) << log;
  auto record = ReadWholeFile(CallerSettingsPath(journey.door().start_dir()));
  ASSERT_TRUE(record.ok() && record->size() >= kUserSettingsSize);
  const UserSettings settings = DecodeUserSettings(record->data());
  EXPECT_TRUE(settings.IsTagged(added));
  EXPECT_FALSE(settings.IsTagged(dropped));

  // The next packet: the added area's mail, none of the dropped one's.
  for (const auto& e : std::filesystem::directory_iterator(JoinPath(journey.door().start_dir(), "downloads")))
    std::filesystem::remove(e.path());
  const std::string next = journey.local().Download();
  ASSERT_FALSE(next.empty()) << journey.local().error();
  MultiMail reader(journey.door().Path("reader-next"));
  ASSERT_TRUE(reader.Open(next)) << reader.error();
  const std::optional<ReaderPacket> packet = reader.ReadAll();
  ASSERT_TRUE(packet) << reader.error();
  const ReaderArea* a = Listed(*packet, added);
  const ReaderArea* d = Listed(*packet, dropped);
  ASSERT_TRUE(a && d);
  EXPECT_TRUE(a->subscribed);
  EXPECT_EQ(a->total, static_cast<int>(journey.bases().Area(added).messages.size()));
  EXPECT_FALSE(d->subscribed);
  EXPECT_EQ(d->total, 0);
  reader.Close();
}

}  // namespace
}  // namespace plim::test
