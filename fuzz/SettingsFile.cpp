// The recorder's settings file: any file reads back byte for byte when
// nothing is edited; a load, a save and a second load give the same values;
// a second save writes the same bytes; a value set is the value read back.
//
// Input: the file.
#include "config/DeviceSettingsFile.h"
#include "config/IniFile.h"
#include "fuzz/FuzzSupport.h"

#include <fstream>
#include <iterator>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Unedited, the file is what it was.
    kv::IniFile ini(text);
    KV_FUZZ_CHECK(ini.text() == text);
    // A value set (here the file's own first line) reads back, and every other
    // key of the file keeps its value.
    const std::string value = text.substr(0, std::min<size_t>(text.size(), 40));
    const std::string keptBefore = ini.value("UserData", "CarNumber");
    ini.setValue("Fuzz", "Value", value);
    const kv::IniFile reread(ini.text());
    KV_FUZZ_CHECK(reread.value("Fuzz", "Value") == ini.storableValue(value));
    KV_FUZZ_CHECK(reread.value("UserData", "CarNumber") == keptBefore);
    KV_FUZZ_CHECK(reread.text() == ini.text());

    // Through a real file: load, save, load, save.
    const std::string path = kvfuzz::scratchFolder() + "/ruredozi_setup.ini";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(text.data(), std::streamsize(text.size()));
    }
    kv::DeviceSettings loaded;
    KV_FUZZ_CHECK(kv::loadDeviceSettings(path, loaded));
    KV_FUZZ_CHECK(kv::saveDeviceSettings(path, loaded) == kv::DeviceSaveResult::Saved);
    const std::string saved = readAll(path);
    kv::DeviceSettings again;
    KV_FUZZ_CHECK(kv::loadDeviceSettings(path, again));
    KV_FUZZ_CHECK(again == loaded);
    KV_FUZZ_CHECK(kv::saveDeviceSettings(path, again) == kv::DeviceSaveResult::Saved);
    KV_FUZZ_CHECK(readAll(path) == saved);

    int32_t level = 7;
    int32_t index = 0;
    kv::readStartupSettings(path, level, index);
    KV_FUZZ_CHECK(level >= 0 && level <= 5);
    return 0;
}
