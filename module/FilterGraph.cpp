#include "module/FilterGraph.h"

#include "engine/ModuleInterface.h"

#include <string>

namespace vidplay2 {

GraphPlan buildGraph(const std::vector<Track>& tracks, bool sound) {
    const Track* frontVideo = nullptr;
    const Track* rearVideo = nullptr;
    const Track* frontAudio = nullptr;
    for (const Track& t : tracks) {
        if (t.type == Track::Type::Video && !t.external && !frontVideo) {
            frontVideo = &t;
        } else if (t.type == Track::Type::Video && t.external && !rearVideo) {
            rearVideo = &t;
        } else if (t.type == Track::Type::Audio && !t.external && !frontAudio) {
            frontAudio = &t;
        }
    }
    GraphPlan plan;
    if (!frontVideo) {
        return plan;
    }
    const std::string w = std::to_string(kv::kFrameWidth);
    const std::string h = std::to_string(kv::kFrameHeight);
    // Each channel becomes RGB on its own, read with its own colour matrix and
    // range (as the decoder tagged the pictures; untagged SD pictures count as
    // BT.601 limited range), so the stack needs no colour tags of its own and
    // front and rear may differ. Bilinear: the default bicubic costs noticeably
    // more per frame at 720p and gains nothing visible at this size.
    const std::string scale = "scale=" + w + ":" + h +
                              ":flags=bilinear:in_color_matrix=auto:in_range=auto,format=bgr0,"
                              "setsar=1";
    const std::string tag = "setsar=1[vo]";
    std::string g = "[vid" + std::to_string(frontVideo->id) + "]" + scale;
    if (rearVideo) {
        g += "[f];[vid" + std::to_string(rearVideo->id) + "]" + scale + "[r];[f][r]hstack," + tag;
    } else {
        g += ",pad=" + std::to_string(2 * kv::kFrameWidth) + ":" + h + ":0:0:black," + tag;
    }
    if (frontAudio && sound) {
        g += ";[aid" + std::to_string(frontAudio->id) + "]anull[ao]";
    }
    plan.graph = std::move(g);
    plan.rearVideo = rearVideo != nullptr;
    return plan;
}

} // namespace vidplay2
