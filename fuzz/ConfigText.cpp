// The viewer configuration's stored text and the paths text inside it: any
// stored text, read and written again the way the viewer does at every start
// and exit, keeps every field; a second round writes the same text.
//
// Input: the stored text.
#include "config/PathsText.h"
#include "config/ViewerConfiguration.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

namespace {

const std::string kDriveRoot = "/media/card/";

std::string text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// What one start and exit do: read the text, let the settings panel read and
// rebuild its paths text, write the text.
std::string startAndExit(const std::string& stored, kv::ViewerConfiguration& c,
                         kv::PathsSettings& paths) {
    c = kv::parseConfiguration(stored, kDriveRoot);
    const kv::PathsSettings defaults = kv::defaultPaths("/tmp/", kDriveRoot);
    paths = c.pathsText ? kv::parsePathsText(*c.pathsText, defaults) : defaults;
    c.pathsText = kv::buildPathsText(paths);
    return kv::buildConfiguration(c, kDriveRoot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string stored(reinterpret_cast<const char*>(data), size);

    kv::ViewerConfiguration first;
    kv::PathsSettings firstPaths;
    const std::string written = startAndExit(stored, first, firstPaths);
    kv::ViewerConfiguration second;
    kv::PathsSettings secondPaths;
    const std::string rewritten = startAndExit(written, second, secondPaths);

    KV_FUZZ_CHECK(rewritten == written);
    KV_FUZZ_CHECK(second.record.sensitivityLevel == first.record.sensitivityLevel);
    KV_FUZZ_CHECK(second.record.timeZoneIndex == first.record.timeZoneIndex);
    KV_FUZZ_CHECK(second.record.speedUnit == first.record.speedUnit);
    KV_FUZZ_CHECK(second.record.passwordUse == first.record.passwordUse);
    KV_FUZZ_CHECK(text(second.record.password, sizeof second.record.password) ==
                  text(first.record.password, sizeof first.record.password));
    KV_FUZZ_CHECK(text(second.record.vehicleNumber, sizeof second.record.vehicleNumber) ==
                  text(first.record.vehicleNumber, sizeof first.record.vehicleNumber));
    const size_t star = first.cardFolder.find('*');
    KV_FUZZ_CHECK(second.cardFolder ==
                  (star != std::string::npos && star > 0 ? kDriveRoot : first.cardFolder));
    KV_FUZZ_CHECK(second.eventFolder == first.eventFolder);
    KV_FUZZ_CHECK(second.volumePos == first.volumePos);
    KV_FUZZ_CHECK(second.volumePos >= 0 && second.volumePos <= 135);
    KV_FUZZ_CHECK(secondPaths.captureFolder == firstPaths.captureFolder);
    KV_FUZZ_CHECK(secondPaths.captureFront == firstPaths.captureFront);
    KV_FUZZ_CHECK(secondPaths.captureRear == firstPaths.captureRear);
    KV_FUZZ_CHECK(secondPaths.copyFolder == firstPaths.copyFolder);
    KV_FUZZ_CHECK(secondPaths.copyFront == firstPaths.copyFront);
    KV_FUZZ_CHECK(secondPaths.copyRear == firstPaths.copyRear);
    KV_FUZZ_CHECK(secondPaths.settingsFolder == firstPaths.settingsFolder);
    return 0;
}
