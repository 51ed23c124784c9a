// The playlist's arithmetic: pages, thumb, slider tables and time texts.
#include "playback/PlaylistModel.h"

#include <gtest/gtest.h>

namespace {

using kv::PlaylistModel;

TEST(PlaylistModel, ThumbFollowsThePage) {
    PlaylistModel m;
    EXPECT_EQ(m.thumb(false), (std::pair<int, int>{595, 734})) << "one page fills the track";
    for (int i = 0; i < 20; ++i) {
        m.add("drf0_" + std::to_string(i));
    }
    ASSERT_EQ(m.pageCount(), 3); // 139 / 3 = 46.33 pixels a page
    struct Case {
        int page;
        bool fromKeys;
        std::pair<int, int> thumb;
    } cases[] = {{0, false, {595, 641}},
                 {1, false, {641, 687}},
                 {2, false, {687, 734}},
                 {2, true, {687, 734}},
                 {1, true, {641, 687}}};
    for (const Case& c : cases) {
        m.select(c.page * 8);
        EXPECT_EQ(m.thumb(c.fromKeys), c.thumb) << c.page << c.fromKeys;
    }
    // Hundreds of pages still give a visible thumb.
    for (int i = 20; i < 4000; ++i) {
        m.add("drf0_" + std::to_string(i));
    }
    m.select(0);
    const auto [top, bottom] = m.thumb(false);
    EXPECT_EQ(top, 595);
    EXPECT_EQ(bottom, 596);
}

TEST(PlaylistModel, EndOfRecordingMovesOnAndWraps) {
    PlaylistModel m;
    for (const char* p : {"a", "b", "c"}) {
        m.add(p);
    }
    EXPECT_EQ(m.add("b"), 1) << "no duplicates";
    EXPECT_EQ(m.count(), 3);
    std::vector<int> played;
    for (int i = 0; i < 4; ++i) {
        m.startPlaying();
        played.push_back(m.playing());
        m.selectNextAfterEnd();
    }
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 0}));
}

TEST(PlaylistModel, SliderTablesAndTimes) {
    struct Speed {
        int pos;
        std::optional<std::pair<int, float>> rate;
    } speeds[] = {{0, {{1, 0.15f}}}, {8, {{1, 0.15f}}}, {9, {}},           {25, {}},
                  {41, {}},          {48, {{4, 1.0f}}}, {57, {{5, 2.0f}}}, {73, {}},
                  {88, {{6, 4.0f}}}, {89, {}},          {98, {{7, 6.0f}}}};
    for (const Speed& s : speeds) {
        EXPECT_EQ(kv::rateForSpeedPos(s.pos), s.rate) << s.pos;
    }
    const std::pair<int, int> volumes[] = {{0, 0},   {1, 15},  {15, 15},  {16, 30},
                                           {45, 40}, {67, 60}, {120, 90}, {135, 100}};
    for (const auto& [pos, volume] : volumes) {
        EXPECT_EQ(kv::volumeForPos(pos), volume) << pos;
    }
    using Texts = std::pair<std::string, std::string>;
    EXPECT_EQ(kv::timelineTexts(false, 10, 45), (Texts{"00:00", "00:00"}));
    EXPECT_EQ(kv::timelineTexts(true, 5, 45), (Texts{"00:05", "00:46"}));
    EXPECT_EQ(kv::timelineTexts(true, 61, 60), (Texts{"01:01", "01:00"}));
    EXPECT_EQ(kv::timelineTexts(true, 3, 0), (Texts{"", ""}));
    EXPECT_EQ(kv::timelineTime(6001), "100:01");
}

} // namespace
