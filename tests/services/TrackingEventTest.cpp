// Analytics events: each operation records one event by name.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/TrackingEvent.h"

TEST(TrackingEvent, NamesArePrefixAndArgument) {
  engine::LogCapture log;
  TrackingEvent::LogEventCompleteLevel("4");
  TrackingEvent::LogEventVideoReward("Admob");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].text.find("GAME_CompleteLevel_4"), std::string::npos);
  EXPECT_NE(log.lines()[1].text.find("ADS_VideoReward_Admob"), std::string::npos);
}
