// The naming rules on any path: the tag, the rear companion, the date label,
// the display name, the event test, the copy and capture names and the card
// folder form agree with each other and never read past the path.
//
// Input: the path.
#include "recordings/RecordingNames.h"
#include "fuzz/FuzzSupport.h"
#include "recordings/Catalogue.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The path on the heap with exactly its size.
    std::vector<char> bytes(data, data + size);
    const std::string_view path(bytes.data(), bytes.size());
    const size_t lastSlash = path.rfind('/');

    const auto tag = kv::tagPosition(path);
    const auto panelTag = kv::tagPosition(path, kv::TagKind::Panel);
    const auto rear = kv::rearCompanionPath(path);
    KV_FUZZ_CHECK(tag.has_value() == rear.has_value());
    if (tag) {
        KV_FUZZ_CHECK(path.substr(*tag, kv::kFrontTag.size()) == kv::kFrontTag);
        KV_FUZZ_CHECK(lastSlash == std::string_view::npos || *tag > lastSlash);
        KV_FUZZ_CHECK(panelTag && *panelTag <= *tag);
        KV_FUZZ_CHECK(rear->size() == path.size());
        KV_FUZZ_CHECK(rear->substr(*tag, kv::kRearTag.size()) == kv::kRearTag);
        KV_FUZZ_CHECK(rear->substr(0, *tag) == path.substr(0, *tag));
        KV_FUZZ_CHECK(std::string_view(*rear).substr(*tag + 5) == path.substr(*tag + 5));
    }
    for (const kv::TagKind kind : {kv::TagKind::Front, kv::TagKind::Panel}) {
        const std::string label = kv::dateLabel(path, kind);
        KV_FUZZ_CHECK(label.empty() || (label.size() == 10 && label[4] == '.' && label[7] == '.'));
        const std::string_view name = kv::displayName(path, kind);
        KV_FUZZ_CHECK(name.data() >= path.data() &&
                      name.data() + name.size() == path.data() + path.size());
    }
    KV_FUZZ_CHECK(kv::sortKey(path) == kv::displayName(path));
    const size_t event = path.find(kv::kEventMark);
    KV_FUZZ_CHECK(kv::isEventRecording(path) == (event != std::string_view::npos && event > 0));

    for (const kv::Channel channel : {kv::Channel::Front, kv::Channel::Rear}) {
        const auto copy = kv::copyFileName(path, channel);
        KV_FUZZ_CHECK(copy.has_value() == tag.has_value());
        if (copy) {
            KV_FUZZ_CHECK(copy->starts_with("copy_") && copy->ends_with(".mp4"));
        }
        for (const uint32_t seconds : {0u, 599u, 5999u, 6000u, 0xFFFFFFFFu}) {
            const auto capture = kv::captureFileName(path, channel, seconds);
            KV_FUZZ_CHECK(capture.has_value() == tag.has_value());
            if (capture) {
                KV_FUZZ_CHECK(capture->ends_with(".jpg"));
            }
        }
    }

    const std::string folder = kv::normalizeCardFolder(path);
    KV_FUZZ_CHECK(folder.empty() == path.empty());
    KV_FUZZ_CHECK(folder.empty() || folder.back() == '/');
    KV_FUZZ_CHECK(kv::normalizeCardFolder(folder) == folder);
    return 0;
}
