// The engine's file loading (header checks, bounded tail search, copy and
// parse of the user-data area) and the player module's reading of the same
// file, on files that exist only in memory.
//
// Input: a flag byte (bit 0: a rear file is examined); with the flag, a 16-bit
// length and that many bytes of rear file; the rest is the front file.
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "fuzz/FuzzSupport.h"
#include "module/UserData.h"
#include "tests/engine/RecordingPlatform.h"

#include <memory>
#include <optional>

namespace {

kv::MVOXAdap& adapter() {
    static kvtest::RecordingPlatform platform;
    static kv::MVOXAdap engine(platform, kvtest::kMainWindow);
    return engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input in(data, size);
    const uint8_t flags = in.take<uint8_t>();
    const bool rearPresent = (flags & 1) != 0;
    std::optional<kvfuzz::MemoryFile> rear;
    if (rearPresent) {
        rear.emplace(in.takeText(in.take<uint16_t>()));
    }
    const kvfuzz::MemoryFile front(in.rest());
    const uint64_t frontSize = in.size();

    kv::MVOXAdap& engine = adapter();
    kv::setRearPresent(rearPresent);
    engine.setRecordingPair(front.path().c_str(), (rear ? *rear : front).path().c_str());
    const int32_t result = engine.loadUserData();
    switch (result) {
    case kv::UserDataCopied:
        KV_FUZZ_CHECK(engine.userDataLength() > 0);
        KV_FUZZ_CHECK(engine.userDataLength() <= std::min(frontSize, kv::kUserDataWindow));
        KV_FUZZ_CHECK(engine.userData().errorFlag() == 0);
        break;
    case kv::UserDataUnparsable:
        KV_FUZZ_CHECK(engine.userData().errorFlag() == 1);
        break;
    case kv::UserDataTailFailed:
    case kv::UserDataTooShort:
    case kv::UserDataNothingRead:
    case kv::UserDataNoTag:
    case kv::UserDataBadHeader:
        KV_FUZZ_CHECK(engine.userDataError() == 1);
        break;
    default:
        KV_FUZZ_CHECK(!"a result that readFileToMem and loadUserData do not give");
    }
    if (frontSize < 1023) {
        KV_FUZZ_CHECK(result != kv::UserDataCopied);
    }

    const vidplay2::UserDataIndex index = vidplay2::readUserDataIndex(front.path());
    KV_FUZZ_CHECK(index.sampleCount >= 0);
    KV_FUZZ_CHECK(index.found || index.sampleCount == 0);
    const int32_t sample = vidplay2::sampleIndexAt(index, 1.0, 2.0);
    KV_FUZZ_CHECK(sample == 0 || (sample > 0 && sample < index.sampleCount));
    return 0;
}
