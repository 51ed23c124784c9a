// Builds the per-file filter graph that puts the front and rear channel side by
// side into one 1280 x 480 picture, from the tracks that really exist.
#pragma once

#include <string>
#include <vector>

namespace vidplay2 {

struct Track {
    enum class Type { Video, Audio, Other };
    Type type = Type::Other;
    long id = 0;
    bool external = false; // loaded from the rear file
    long pixels = 0;       // width x height of a video track, 0 when unknown
};

struct GraphPlan {
    std::string graph;      // empty when the front has no video track
    bool rearVideo = false; // the picture's right half shows the rear channel
};

// Without `sound` the front's audio is left out (nothing is decoded or heard).
GraphPlan buildGraph(const std::vector<Track>& tracks, bool sound = true);

} // namespace vidplay2
