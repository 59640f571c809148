// The daily reward-video count: recorded on the first start, kept through a
// quit on the same day, reset on a new day, lost when the app is killed.
#include "../KillAtWrite.h"
#include "AdFixture.h"

using namespace adtest;
using engine::Prefs;

namespace {

struct CheckDayTest : AdFixture {
  // One run of the app: the first network's adapter starts (and loads the
  // count), `videos` reward videos are watched to the end, and the app quits
  // normally or is killed.
  void Run(int videos, bool quit) {
    Fresh();
    StartAdmob();
    Seconds(1.0);
    for (int i = 0; i < videos; ++i) {
      ASSERT_EQ(AdvertismentSynthetic::ShowVideoReward(
                    TypeAds::Admob, [] {}, nullptr),
                TypeAds::Admob);
      Seconds(4.0);
      Seconds(1.0);
    }
    if (quit) engine::Runtime::SendApplicationQuit();
  }
};

TEST_F(CheckDayTest, FirstStartRecordsToday) {
  engine::LogCapture log;
  CheckDay::LoadData();
  EXPECT_EQ(Prefs::GetInt("firstCheckDay"), 1);
  EXPECT_EQ(Prefs::GetString("LastDayPlay"), CheckDay::Today());
  EXPECT_EQ(Prefs::GetInt("countInDay"), 0);
  EXPECT_EQ(log.Count("====> to day == last day"), 1);
  SetDay(25);
  EXPECT_NE(CheckDay::Today(), Prefs::GetString("LastDayPlay")) << "one day later is another date text";
}

TEST_F(CheckDayTest, CountAcrossDaysAndQuits) {
  Run(2, true);
  EXPECT_EQ(Prefs::GetInt("countInDay"), 2) << "saved at quit";

  Run(1, true);  // same day: the count goes on from 2
  EXPECT_EQ(Prefs::GetInt("countInDay"), 3);

  Run(1, false);  // watched, then killed: not stored
  EXPECT_EQ(CheckDay::NumInDay, 4);
  EXPECT_EQ(Prefs::GetInt("countInDay"), 3);

  SetDay(25);
  Run(0, false);
  EXPECT_EQ(CheckDay::NumInDay, 0) << "a new day starts from 0";
  EXPECT_EQ(Prefs::GetInt("countInDay"), 0);
  EXPECT_EQ(Prefs::GetString("LastDayPlay"), CheckDay::Today());

  SetDay(23);  // the clock set back a day: another date, so another reset
  Run(1, true);
  EXPECT_EQ(Prefs::GetInt("countInDay"), 1);
}

TEST_F(CheckDayTest, WrongTypesReadAsDefaults) {
  Prefs::SetString("firstCheckDay", "1");
  Prefs::SetString("countInDay", "7");
  Prefs::SetInt("LastDayPlay", 5);
  CheckDay::LoadData();
  EXPECT_EQ(Prefs::GetInt("firstCheckDay"), 1);
  EXPECT_EQ(Prefs::GetString("LastDayPlay"), CheckDay::Today());
  EXPECT_EQ(CheckDay::NumInDay, 0);
}

// A quit before the count was ever loaded (the adapter never started) must
// not overwrite today's stored count with an empty one.
TEST_F(CheckDayTest, SaveBeforeLoadKeepsTheStoredCount) {
  CheckDay::LoadData();
  CheckDay::NumInDay = 4;
  CheckDay::SaveData();
  Fresh();
  CheckDay::SaveData();
  EXPECT_EQ(Prefs::GetInt("countInDay"), 4);
}

// A new day's date and its count of 0 are saved together: a kill between
// them would carry yesterday's count into today and cap its videos.
TEST_F(CheckDayTest, ANewDayIsSavedWholeOrNotAtAll) {
  CheckDay::LoadData();
  CheckDay::NumInDay = 4;
  CheckDay::SaveData();
  SetDay(25);
  Fresh();
  const kill_test::Outcome o = kill_test::KillAtEveryWrite(dir + "/prefs", [] { CheckDay::LoadData(); });
  kill_test::ExpectAllOrNothing(o);
  EXPECT_EQ(o.after.at("countInDay"), "int 0");
}

}  // namespace
