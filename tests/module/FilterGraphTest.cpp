/*
 * Checks buildGraph, which turns a list of tracks into a filter graph text and a flag telling
 * whether a rear video is used. Each video is scaled to 640 x 480 BGR0. Front and rear are stacked
 * side by side, and a lone front is padded with black to 1280 x 480. The front's audio passes
 * through as [ao] unless sound is off.
 */
#include "module/FilterGraph.h"

#include <gtest/gtest.h>

namespace {

using vidplay2::buildGraph;
using vidplay2::Track;
using Type = Track::Type;

// Every non-empty graph's picture chain ends in this, naming the output [vo].
const char* kTag = "setsar=1[vo]";

TEST(FilterGraph, BuildsFromTheTracksThatExist) {
    struct Case {
        std::vector<Track> tracks;
        std::string graph;
        bool rear;
    };
    const std::string scale =
        "scale=640:480:flags=bilinear:in_color_matrix=auto:in_range=auto,format=bgr0,setsar=1";
    // The third Track field marks a rear track. With only a rear video and no front video the
    // graph is empty, as it is for no tracks.
    const Case cases[] = {
        {{{Type::Video, 1, false}, {Type::Audio, 1, false}, {Type::Video, 2, true}},
         "[vid1]" + scale + "[f];[vid2]" + scale + "[r];[f][r]hstack," + kTag + ";[aid1]anull[ao]",
         true},
        {{{Type::Video, 1, false}, {Type::Video, 2, true}},
         "[vid1]" + scale + "[f];[vid2]" + scale + "[r];[f][r]hstack," + kTag,
         true},
        {{{Type::Video, 1, false}, {Type::Audio, 1, false}},
         "[vid1]" + scale + ",pad=1280:480:0:0:black," + kTag + ";[aid1]anull[ao]",
         false},
        {{{Type::Audio, 1, false}, {Type::Video, 1, true}}, "", false},
        {{}, "", false},
        // The rear's own audio is never mixed in.
        {{{Type::Video, 1, false}, {Type::Video, 2, true}, {Type::Audio, 1, true}},
         "[vid1]" + scale + "[f];[vid2]" + scale + "[r];[f][r]hstack," + kTag,
         true},
    };
    for (const Case& c : cases) {
        const auto plan = buildGraph(c.tracks);
        EXPECT_EQ(plan.graph, c.graph);
        EXPECT_EQ(plan.rearVideo, c.rear);
    }
    // Without sound the front's audio stays out of the graph.
    const auto silent = buildGraph(
        {{Type::Video, 1, false}, {Type::Audio, 1, false}, {Type::Video, 2, true}}, false);
    EXPECT_EQ(silent.graph, "[vid1]" + scale + "[f];[vid2]" + scale + "[r];[f][r]hstack," + kTag);
}

} // namespace
