// kv-export: writes the drive recorded on a card (or in chosen recordings) as
// GPX, CSV or KML, for scripts and for other programs.
#include "common/AtomicFile.h"
#include "config/DeviceSettingsFile.h"
#include "recordings/Catalogue.h"
#include "recordings/MountTable.h"
#include "recordings/RecordingNames.h"
#include "telemetry/RmcDecoder.h"
#include "telemetry/TrackExport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Exit codes, as --help lists them.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 2,
    kExitUnreadable = 3,
    kExitWriteFailed = 4,
};

// These bounds on -z match the range given in the help text.
constexpr int kLowestOffset = -12;
constexpr int kHighestOffset = 13;

const char* kUsage =
    "usage: kv-export [options] INPUT...\n"
    "Writes the drive recorded in the recordings' telemetry (GPS and G-sensor) as GPX 1.1,\n"
    "CSV or KML. Each INPUT is a card folder (every recording of its Movie/ and EventMovie/\n"
    "folders) or a front recording (drf0_YYYYMMDD_HHMMSS.mp4). Recordings are written in the\n"
    "card catalogue's order, by date and time.\n"
    "\n"
    "options:\n"
    "  -f, --format FORMAT   gpx, csv or kml (default: the output file's extension, else gpx)\n"
    "  -o, --output FILE     write to FILE (replaced in one step, never left half-written);\n"
    "                        '-' or no -o writes to standard output\n"
    "  -z, --time-zone H     UTC offset in hours (-12 ... 13) for the CSV's local time; by\n"
    "                        default the zone of the card's Setup/ruredozi_setup.ini, else 0\n"
    "      --skip-unreadable leave out recordings that cannot be read (each is reported on\n"
    "                        standard error) instead of failing\n"
    "  -h, --help            show this help\n"
    "\n"
    "GPX: one track per recording, a point for every sample with a GPS fix (time in UTC;\n"
    "speed in m/s and course in degrees in the Garmin TrackPointExtension v2).\n"
    "CSV: one row per sample: recording, sample, utc_time, local_time, fix, latitude,\n"
    "longitude, speed_kmh, course, g_x, g_y, g_z, event.\n"
    "KML: one placemark per recording with a fix.\n"
    "\n"
    "exit codes:\n"
    "  0  written\n"
    "  2  bad arguments\n"
    "  3  an input cannot be read: missing, not a recording, truncated or broken telemetry,\n"
    "     or a folder without recordings (nothing is written)\n"
    "  4  the output cannot be written (an existing output file is left as it was)\n";

[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "kv-export: %s\nTry 'kv-export --help'.\n", message.c_str());
    std::exit(kExitUsage);
}

// Requires a whole base-10 string in [−12, 13]. strtol accepts a leading sign, so "+5" works,
// while "5h" and "" are rejected.
std::optional<int> parseOffset(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < kLowestOffset || value > kHighestOffset) {
        return std::nullopt;
    }
    return int(value);
}

struct Options {
    std::optional<kv::ExportFormat> format;
    std::string output = "-";
    std::optional<int> utcOffset;
    bool skipUnreadable = false;
    std::vector<std::string> inputs;
};

// An argument starting with '-' is an option, except "-" itself and the empty string. After "--"
// every argument is an input. value() takes the next argument and exits with a usage error if
// there is none.
Options parseArguments(int argc, char** argv) {
    Options options;
    bool onlyInputs = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usageError("option " + arg + " needs a value");
            }
            return argv[++i];
        };
        if (onlyInputs || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.push_back(arg);
        } else if (arg == "--") {
            onlyInputs = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(kExitOk);
        } else if (arg == "-f" || arg == "--format") {
            const std::string name = value();
            options.format = kv::exportFormatNamed(name);
            if (!options.format) {
                usageError("unknown format '" + name + "' (gpx, csv or kml)");
            }
        } else if (arg == "-o" || arg == "--output") {
            options.output = value();
        } else if (arg == "-z" || arg == "--time-zone") {
            const std::string text = value();
            options.utcOffset = parseOffset(text);
            if (!options.utcOffset) {
                usageError("bad time zone '" + text + "' (hours from -12 to 13)");
            }
        } else if (arg == "--skip-unreadable") {
            options.skipUnreadable = true;
        } else {
            usageError("unknown option " + arg);
        }
    }
    if (options.inputs.empty()) {
        usageError("no input: name a card folder or recordings");
    }
    // Without -f, the format comes from the output's extension minus its dot, so "drive.kml" gives
    // "kml". Standard output or a name without an extension gives GPX, and an unknown extension is
    // a usage error.
    if (!options.format) {
        const std::string extension = fs::path(options.output).extension().string();
        options.format = options.output == "-" || extension.empty()
                             ? kv::ExportFormat::Gpx
                             : kv::exportFormatNamed(extension.substr(1));
        if (!options.format) {
            usageError("cannot tell the format from '" + options.output + "': use --format");
        }
    }
    return options;
}

// The UTC offset in the settings file of the card whose root is `cardRoot`
// (cards keep their recordings one folder below the root).
std::optional<int> cardOffset(const fs::path& cardRoot) {
    // Looks for the settings file under the root's Setup folder. If there is no regular file
    // there, no offset is known. Otherwise the stored zone index is converted to hours.
    const fs::path settings = kv::deviceSettingsPath((cardRoot / "Setup").string());
    std::error_code error;
    if (!fs::is_regular_file(settings, error)) {
        return std::nullopt;
    }
    kv::DeviceSettings device;
    kv::loadDeviceSettings(settings, device);
    return int(kv::timeZoneOffsetHours(device.timeZoneIndex));
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    const kv::MountTable mounts = kv::MountTable::fromSystem();

    // Every recording named, found once, in the catalogue's order.
    std::vector<std::string> normal, event;
    std::set<std::string> seen;
    std::optional<int> settingsOffset;
    bool failed = false;
    // Each path is kept once, compared as an exact string, and sorted into the event or normal
    // list by its name.
    const auto add = [&](const std::string& path) {
        if (seen.insert(path).second) {
            (kv::isEventRecording(path) ? event : normal).push_back(path);
        }
    };
    for (const std::string& input : options.inputs) {
        std::error_code error;
        // The error_code overloads keep bad paths from throwing. If absolute fails, the empty path
        // is neither a folder nor an existing file, so the input is reported missing.
        const fs::path absolute = fs::absolute(input, error);
        if (fs::is_directory(absolute, error)) {
            const std::string folder =
                kv::normalizeCardFolder(absolute.lexically_normal().string());
            const kv::Catalogue catalogue = kv::scanCardFolder(folder, mounts);
            if (!catalogue.folderReadable || catalogue.fileList().entries.empty()) {
                std::fprintf(stderr, "kv-export: %s: %s\n", input.c_str(),
                             catalogue.folderReadable ? "no recordings in this folder"
                                                      : "cannot read this folder");
                failed = true;
                continue;
            }
            for (const std::string& path : catalogue.fileList().entries) {
                add(path);
            }
            // The first card that yields an offset decides it, and later inputs do not replace it.
            if (!settingsOffset) {
                settingsOffset = cardOffset(folder);
            }
        } else if (fs::exists(absolute, error)) {
            add(absolute.lexically_normal().string());
            if (!settingsOffset) {
                // A recording sits one folder below the card root (root/Movie/file), so its
                // grandparent is taken as the root.
                settingsOffset = cardOffset(absolute.parent_path().parent_path());
            }
        } else {
            std::fprintf(stderr, "kv-export: %s: no such file or folder\n", input.c_str());
            failed = true;
        }
    }
    // Without --skip-unreadable, a missing input or empty folder stops here with 3 before any
    // telemetry is read.
    if (failed && !options.skipUnreadable) {
        return kExitUnreadable;
    }
    kv::Catalogue ordered;
    kv::orderCatalogue(std::move(normal), std::move(event), ordered);
    // The offset comes from -z first, then the card's settings, then 0.
    const int offset = options.utcOffset.value_or(settingsOffset.value_or(0));

    std::vector<kv::TrackRecording> recordings;
    // Each recording that fails is reported and left out, and the run is marked as failed.
    for (const std::string& path : ordered.fileList().entries) {
        kv::TrackReadResult result = kv::readTrack(path, offset);
        if (result.error != kv::TrackReadError::None) {
            std::fprintf(stderr, "kv-export: %s\n", result.message.c_str());
            failed = true;
            continue;
        }
        recordings.push_back(std::move(result.recording));
    }
    // Without --skip-unreadable, any failure exits with 3 and writes nothing. With it, only having
    // no readable recording at all does.
    if (failed && (!options.skipUnreadable || recordings.empty())) {
        if (options.skipUnreadable) {
            std::fprintf(stderr, "kv-export: no readable recording: nothing written\n");
        }
        return kExitUnreadable;
    }

    const std::string text = kv::writeExport(*options.format, recordings, offset);
    if (options.output == "-") {
        // Both the write and the flush are checked, so a short write or failed flush gives exit
        // code 4.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            std::fprintf(stderr, "kv-export: writing to standard output failed\n");
            return kExitWriteFailed;
        }
        return kExitOk;
    }
    // Per the help text, the file is replaced in one step, and an existing file stays as it was on
    // failure.
    if (!kv::AtomicFile::writeWhole(options.output, text)) {
        std::fprintf(stderr, "kv-export: %s: cannot write the file\n", options.output.c_str());
        return kExitWriteFailed;
    }
    return kExitOk;
}
