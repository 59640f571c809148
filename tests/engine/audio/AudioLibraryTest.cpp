// The audio library: clips by name, the game's own finished clips, and
// built-in recipes made once per process on first use.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {

TEST(AudioLibrary, UnknownNamesWarnAndGameClipsCanBeAdded) {
  TestWorld world;
  LogCapture log;
  EXPECT_EQ(AudioLibrary::Get("trumpet"), nullptr);
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogLevel::Warning, "AudioLibrary: no clip named 'trumpet'"}}));
  EXPECT_FALSE(AudioLibrary::Has("trumpet"));

  auto mine = std::make_shared<const AudioClip>("trumpet", 1, std::vector<float>(100, 0.1f));
  AudioLibrary::Add(mine);
  EXPECT_EQ(AudioLibrary::Get("trumpet"), mine);

  // A built-in name can be replaced too, and the library hands out one clip per name.
  AudioLibrary::AddBuiltIn(
      "test_chime", [] { return std::make_shared<const AudioClip>("test_chime", 1, std::vector<float>(100, 0.3f)); });
  auto chime = std::make_shared<const AudioClip>("test_chime", 1, std::vector<float>(100, 0.2f));
  ASSERT_NE(AudioLibrary::Get("test_chime"), nullptr);
  EXPECT_EQ(AudioLibrary::Get("test_chime"), AudioLibrary::Get("test_chime"));
  AudioLibrary::Add(chime);
  EXPECT_EQ(AudioLibrary::Get("test_chime"), chime);
}

TEST(AudioLibrary, BuiltInsAreMadeOnceOnFirstUseAndOutliveResets) {
  int made = 0;
  AudioClipPtr first;
  AudioLibrary::AddBuiltIn("test_gong", [&made] {
    ++made;
    return std::make_shared<const AudioClip>("test_gong", 1, std::vector<float>(50, 0.4f));
  });
  {
    TestWorld world;
    EXPECT_TRUE(AudioLibrary::Has("test_gong")) << "known by name before it is made";
    EXPECT_EQ(made, 0);
    first = AudioLibrary::Get("test_gong");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(made, 1);
  }
  {
    TestWorld world;  // a fresh engine shares the clip made before
    EXPECT_EQ(AudioLibrary::Get("test_gong"), first);
    AudioLibrary::Preload();
    EXPECT_EQ(made, 1);
  }

  // A new recipe under the same name replaces the old one and its clip.
  AudioLibrary::AddBuiltIn(
      "test_gong", [] { return std::make_shared<const AudioClip>("test_gong", 2, std::vector<float>(50, 0.1f)); });
  TestWorld world;
  AudioLibrary::Preload();
  AudioClipPtr second = AudioLibrary::Get("test_gong");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->channels(), 2);
  EXPECT_EQ(made, 1);
}

TEST(AudioClip, RejectsUnsupportedChannelCountsAndDropsPartialFrames) {
  LogCapture log;
  AudioClip bad("surround", 6, std::vector<float>(60, 0.1f));
  EXPECT_TRUE(bad.empty());
  EXPECT_EQ(log.CountContaining("surround"), 1);
  AudioClip odd("odd", 2, std::vector<float>(7, 0.1f));
  EXPECT_EQ(odd.frames(), 3u);
  EXPECT_EQ(odd.samples().size(), 6u);
}

}  // namespace
