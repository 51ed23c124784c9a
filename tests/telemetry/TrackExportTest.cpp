// kv-export driven as a user drives it, on generated cards: the GPX against
// the GPX 1.1 schema and the generated fixes, the CSV against every generated
// sample, and broken recordings refused without an output file.
#include "telemetry/TrackExport.h"
#include "tools/cardgen/CardGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::cardgen::Broken;
using kv::cardgen::Card;
using kv::cardgen::CardOptions;

// Makes a new folder under the system temporary directory, with a random number in its name so
// that runs and tests do not share folders.
fs::path freshDir(const std::string& name) {
    std::random_device random;
    const fs::path dir =
        fs::temp_directory_path() / ("kv-export-" + name + "-" + std::to_string(random()));
    fs::create_directories(dir);
    return dir;
}

// Reads in binary mode so the CSV's carriage returns reach the checks unchanged.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// exitCode stays -1 unless the process exited normally.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs kv-export with `arguments` (already quoted for the shell).
ToolRun runExport(const std::string& arguments, const fs::path& scratch) {
    // Single quotes around the program path and both redirection targets make the shell treat each
    // as one word. Standard output and error go to files in scratch and are read back after the
    // run. A run ended by a signal reports -1 instead of a status.
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    const std::string command = std::string("'") + KV_EXPORT_EXE + "' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

// Wraps a path in single quotes for the command lines built in this file.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// UTC of a sample: the recording's stamp plus the sample's offset.
std::time_t stampTime(const std::string& stamp) {
    // Parses a recording stamp laid out as YYYYMMDD_HHMMSS and skips the underscore at index 8.
    // Months are stored one lower, so month 12 becomes tm_mon 11. timegm reads the fields as UTC,
    // where mktime would read them as local time.
    std::tm tm{};
    tm.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
    tm.tm_mday = std::stoi(stamp.substr(6, 2));
    tm.tm_hour = std::stoi(stamp.substr(9, 2));
    tm.tm_min = std::stoi(stamp.substr(11, 2));
    tm.tm_sec = std::stoi(stamp.substr(13, 2));
    return timegm(&tm);
}

// Formats a time the way the exports are expected to: whole seconds, then a three-digit
// millisecond part only when ms is not zero, then the zone text as given. For example, 50 gives
// .050 and 0 gives no fraction; the zone is text such as Z or +09:00.
std::string isoTime(std::time_t t, uint32_t ms, const char* zone) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string result = text;
    if (ms != 0) {
        std::snprintf(text, sizeof text, ".%03u", unsigned(ms));
        result += text;
    }
    return result + zone;
}

// Splits on every comma and keeps empty fields. getline returns no field after a trailing comma,
// so one is added: a,,b, gives four fields, the last one empty.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

// A card south and west of Greenwich whose drive crosses midnight UTC into a
// new year, with the recorder's zone at +9 in its settings file.
class ExportedCard : public ::testing::Test {
protected:
    // The card is generated once and shared by every test of the suite through the static
    // pointers. The start stamp 23:59:58 plus the drive's seconds takes the samples past midnight
    // UTC. Both start coordinates are negative, so sign handling is exercised.
    static void SetUpTestSuite() {
        options = new CardOptions;
        options->outDir = freshDir("card") / "card";
        options->normalCount = 2;
        options->eventCount = 1;
        options->seconds = 6; // the car moves off after 6 s
        options->width = 64;
        options->height = 64;
        options->fps = 5;
        options->samplesPerSecond = 2;
        options->start = "20241231_235958";
        options->startLatitude = -33.856784;
        options->startLongitude = -70.651461;
        options->parallel = 1;
        card = new Card(kv::cardgen::generateCard(*options));
    }
    // Removes the folder that freshDir made, which is the parent of the card's own folder.
    static void TearDownTestSuite() {
        fs::remove_all(options->outDir.parent_path());
        delete card;
        delete options;
    }
    // Each test gets its own output folder, removed after the test.
    void SetUp() override { scratch = freshDir("out"); }
    void TearDown() override { fs::remove_all(scratch); }

    static CardOptions* options;
    static Card* card;
    fs::path scratch;
};
CardOptions* ExportedCard::options = nullptr;
Card* ExportedCard::card = nullptr;

TEST_F(ExportedCard, GpxIsValidAndHoldsEveryFixInOrder) {
    const fs::path gpx = scratch / "drive.gpx";
    // With -o, the GPX goes to the file and standard output must stay empty.
    const ToolRun run = runExport("-o " + quoted(gpx) + " " + quoted(card->root), scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.empty());

    // xmllint validates the file against the GPX schema. Its messages go to a file, which is
    // printed if the check fails.
    const std::string check = "xmllint --noout --schema '" + std::string(KV_GPX_SCHEMA) + "' " +
                              quoted(gpx) + " 2>" + quoted(scratch / "xmllint.txt");
    EXPECT_EQ(std::system(check.c_str()), 0) << readText(scratch / "xmllint.txt");

    // One track per recording, named after it, in the catalogue's (time) order.
    const std::string text = readText(gpx);
    const std::regex track("<trk>\\s*<name>([^<]*)</name>");
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), track), end; it != end; ++it) {
        names.push_back((*it)[1]);
    }
    ASSERT_EQ(names.size(), card->recordings.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], card->recordings[i].front.filename().string());
    }

    // The points are the generated fixes, southern and western signs included.
    const std::regex point("<trkpt lat=\"([^\"]+)\" lon=\"([^\"]+)\">\\s*<time>([^<]+)</time>"
                           "[\\s\\S]*?<gpxtpx:speed>([^<]+)</gpxtpx:speed>");
    // The lazy [\s\S]*? lets each point's match stop at the first speed element after it. The one
    // iterator walks the points while the loops walk the generated fixes of every recording in
    // order, so the Nth point is compared with the Nth fix overall.
    std::sregex_iterator it(text.begin(), text.end(), point), end;
    std::size_t fixes = 0;
    bool moving = false;
    for (const auto& recording : card->recordings) {
        for (const auto& sample : recording.samples) {
            if (!sample.fix) {
                continue;
            }
            ++fixes;
            // ASSERT_NE stops the test before the iterator is read past the last point.
            ASSERT_NE(it, end) << "missing point " << fixes;
            EXPECT_NEAR(std::stod((*it)[1]), sample.latitude, 2e-6);
            EXPECT_NEAR(std::stod((*it)[2]), sample.longitude, 2e-6);
            EXPECT_LT(std::stod((*it)[1]), 0);
            EXPECT_LT(std::stod((*it)[2]), 0);
            // The expected time adds the whole seconds of timeMs to the stamp and keeps the rest
            // as milliseconds. For example, timeMs 2500 gives two seconds later with .500.
            EXPECT_EQ((*it)[3].str(), isoTime(stampTime(recording.stamp) + sample.timeMs / 1000,
                                              sample.timeMs % 1000, "Z"));
            // The GPX speed is in metres per second, and multiplying by 3.6 gives km/h: 10 m/s is
            // 36 km/h.
            EXPECT_NEAR(std::stod((*it)[4]) * 3.6, sample.speedKmh, 1e-2);
            moving = moving || sample.speedKmh > 10;
            ++it;
        }
    }
    EXPECT_TRUE(moving) << "the drive never got going: the comparison proves little";
    EXPECT_EQ(it, end) << "more points than fixes";
}

TEST_F(ExportedCard, CsvOnStandardOutputHasARowForEverySample) {
    const ToolRun run = runExport("--format csv " + quoted(card->root), scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Rows end in CR LF. getline stops at the LF and leaves the CR, which is checked and then
    // dropped.
    std::stringstream lines(run.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, std::string(kv::kCsvHeader) + "\r");
    for (const auto& recording : card->recordings) {
        for (std::size_t i = 0; i < recording.samples.size(); ++i) {
            const auto& sample = recording.samples[i];
            ASSERT_TRUE(std::getline(lines, line)) << "missing row";
            ASSERT_EQ(line.back(), '\r');
            line.pop_back();
            const std::vector<std::string> f = splitCsv(line);
            // Each row has thirteen fields: file name, sample index within the recording, UTC,
            // local time, fix flag, four position and motion fields, three G values and the event
            // character.
            ASSERT_EQ(f.size(), 13u) << line;
            EXPECT_EQ(f[0], recording.front.filename().string());
            EXPECT_EQ(f[1], std::to_string(i));
            const std::time_t utc = stampTime(recording.stamp) + sample.timeMs / 1000;
            EXPECT_EQ(f[2], isoTime(utc, sample.timeMs % 1000, "Z"));
            // The card's settings file puts the recorder at UTC+9.
            EXPECT_EQ(f[3], isoTime(utc + 9 * 3600, sample.timeMs % 1000, "+09:00"));
            EXPECT_EQ(f[4], sample.fix ? "1" : "0");
            if (sample.fix) {
                EXPECT_NEAR(std::stod(f[5]), sample.latitude, 2e-6);
                EXPECT_NEAR(std::stod(f[6]), sample.longitude, 2e-6);
                EXPECT_NEAR(std::stod(f[7]), sample.speedKmh, 1e-3);
                EXPECT_NEAR(std::stod(f[8]), sample.course, 1e-6);
            } else {
                // Joining the four fields checks in one step that latitude, longitude, speed and
                // course are all empty when there is no fix.
                EXPECT_EQ(f[5] + f[6] + f[7] + f[8], "");
            }
            // The G values are compared exactly after strtof, so the tool must print floats with
            // enough digits to read back as the same float.
            EXPECT_EQ(std::strtof(f[9].c_str(), nullptr), sample.gx);
            EXPECT_EQ(std::strtof(f[10].c_str(), nullptr), sample.gy);
            EXPECT_EQ(std::strtof(f[11].c_str(), nullptr), sample.gz);
            EXPECT_EQ(f[12], std::string(1, sample.event));
        }
    }
    EXPECT_FALSE(std::getline(lines, line)) << "extra row: " << line;
}

TEST_F(ExportedCard, TimeZoneOptionAndKmlOfOneRecording) {
    const auto& recording = card->recordings.front();
    // -z -5 replaces the settings file's +9 zone for local times. The ,0, after the local time is
    // the fix field, so the sample at the recording's start has no fix.
    const ToolRun csv = runExport("-z -5 -f csv " + quoted(recording.front), scratch);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // 2024-12-31 23:59:58 UTC is 18:59:58 at -5.
    EXPECT_NE(csv.out.find(",2024-12-31T23:59:58Z,2024-12-31T18:59:58-05:00,0,"), std::string::npos)
        << csv.out;

    const fs::path kml = scratch / "one.kml";
    // No format option is given: the .kml name alone decides the format, which the argument test
    // supports by refusing a .txt name.
    const ToolRun run = runExport("-o " + quoted(kml) + " " + quoted(recording.front), scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = readText(kml);
    EXPECT_NE(text.find("<kml xmlns=\"http://www.opengis.net/kml/2.2\">"), std::string::npos);
    EXPECT_NE(text.find("<name>" + recording.front.filename().string() + "</name>"),
              std::string::npos);
    // Without a schema, xmllint only checks that the KML is well-formed XML.
    const std::string check = "xmllint --noout " + quoted(kml) + " 2>/dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);

    // An output that cannot be made: its own exit code, and nothing left behind.
    const fs::path missing = scratch / "no-such-folder" / "one.gpx";
    const ToolRun refused =
        runExport("-o " + quoted(missing) + " " + quoted(recording.front), scratch);
    // Exit code 4 marks an output that cannot be written, apart from 2 for arguments and 3 for
    // input. The missing folder must not have been created along the way.
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_NE(refused.err.find("cannot write"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST(ExportArguments, HelpAndBadArguments) {
    const fs::path scratch = freshDir("args");
    const ToolRun help = runExport("--help", scratch);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("exit codes"), std::string::npos);

    struct Case {
        const char* arguments;
        int exitCode;
        const char* message;
    };
    // Each case must fail with its exit code and error text, and write nothing to standard output.
    const Case cases[] = {
        {"", 2, "no input"},
        {"--format shp x", 2, "unknown format"},
        {"-z 14 x", 2, "bad time zone"},
        {"-o out.txt x", 2, "cannot tell the format"},
        {"--bogus x", 2, "unknown option"},
        {"/nonexistent/card", 3, "no such file or folder"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runExport(c.arguments, scratch);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.arguments;
    }
    // A folder without recordings.
    const ToolRun empty = runExport(quoted(scratch), scratch);
    // scratch already holds the captured stdout and stderr files from earlier runs. So a folder
    // holding files that are not recordings still counts as having no recordings.
    EXPECT_EQ(empty.exitCode, 3);
    EXPECT_NE(empty.err.find("no recordings"), std::string::npos) << empty.err;
    fs::remove_all(scratch);
}

TEST(ExportBrokenRecordings, RefusedWithAMessageAndNoOutputFile) {
    CardOptions options;
    options.outDir = freshDir("broken") / "card";
    options.normalCount = 5;
    options.seconds = 2;
    options.width = 64;
    options.height = 64;
    options.fps = 5;
    options.parallel = 1;
    // Four broken kinds for five recordings. The checks below expect them on recordings 0 to 3 in
    // this order, which leaves recording 4 readable.
    options.broken = {Broken::Truncated, Broken::NoUdat, Broken::WrongBrand, Broken::UdatOverrun};
    const Card card = kv::cardgen::generateCard(options);
    const fs::path scratch = options.outDir.parent_path();
    const fs::path output = scratch / "drive.gpx";

    // Expected error words, one per broken recording, in the same order.
    const char* reasons[] = {"truncated", "truncated", "unexpected header", "damaged"};
    for (std::size_t i = 0; i < std::size(reasons); ++i) {
        const fs::path front = card.recordings[i].front;
        const ToolRun run = runExport("-o " + quoted(output) + " " + quoted(front), scratch);
        EXPECT_EQ(run.exitCode, 3) << front;
        EXPECT_NE(run.err.find(front.string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(reasons[i]), std::string::npos) << run.err;
        // A refused recording leaves no output file behind.
        EXPECT_FALSE(fs::exists(output)) << front;
    }

    // The whole card fails and an earlier export stays as it was, with no
    // temporary beside it.
    std::ofstream(output) << "earlier export";
    // Exporting the whole card fails with exit code 3 and leaves the earlier file's contents as
    // they were.
    const ToolRun card1 = runExport("-o " + quoted(output) + " " + quoted(card.root), scratch);
    EXPECT_EQ(card1.exitCode, 3);
    EXPECT_EQ(readText(output), "earlier export");
    // Only regular files are counted, so the card's own folder is left out of the total.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(scratch)) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 3u); // the output and the two captured streams

    // Leaving them out writes the one good recording.
    const ToolRun skipped =
        runExport("--skip-unreadable -o " + quoted(output) + " " + quoted(card.root), scratch);
    // With broken recordings skipped, the export succeeds. It holds recording 4's name but not
    // recording 0's.
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    const std::string text = readText(output);
    EXPECT_NE(text.find(card.recordings[4].front.filename().string()), std::string::npos);
    EXPECT_EQ(text.find(card.recordings[0].front.filename().string()), std::string::npos);
    fs::remove_all(scratch);
}

TEST(DecodeSample, SentenceFieldsAndRanges) {
    struct Case {
        const char* sentence;
        bool fix;
        double latitude, longitude;
        bool hasTime;
        bool hasSpeed;
    };
    // Each case gives the expected fix flag and position, and whether a time and a speed were
    // decoded. For example, 4807.038,N is 48 + 7.038 / 60 = 48.1173 degrees, and 3351.4070,S is
    // -(33 + 51.407 / 60) = -33.856783.
    const Case cases[] = {
        {"$GPRMC,123519.50,A,4807.038,N,01131.000,E,022.4,084.4,230394,,,A*00", true, 48.1173,
         11.516667, true, true},
        {"$GPRMC,123519,A,3351.4070,S,07039.0877,W,1.0,270.0,010125,,,A*00", true, -33.856783,
         -70.651462, true, true},
        // No fix: no position, however the fields are filled.
        {"$GPRMC,123519,V,4807.038,N,01131.000,E,,,230394,,,N*00", false, 0, 0, true, false},
        // Status valid but no position digits.
        {"$GPRMC,123519,A,,,,,0.0,0.0,230394,,,A*00", false, 0, 0, true, true},
        // Position outside the globe.
        {"$GPRMC,123519,A,9907.038,N,01131.000,E,0.0,0.0,230394,,,A*00", false, 0, 0, true, true},
        // No date: no time either.
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,0.0,0.0,,,,A*00", true, 48.1173, 11.516667, false,
         true},
    };
    // Byte 13 of the sensor record carries the event character, which every decoded sample must
    // report.
    std::array<uint8_t, 16> sensor{};
    sensor[13] = '3';
    for (const Case& c : cases) {
        const std::string record = c.sentence;
        // The length passed includes the terminating zero. The last argument is the zone offset in
        // hours, as the +09:00 local text below shows.
        const kv::TrackSample s =
            kv::decodeSample(7, record.c_str(), record.size() + 1, sensor.data(), 9);
        EXPECT_TRUE(s.hasRmc);
        EXPECT_EQ(s.fix, c.fix) << c.sentence;
        EXPECT_NEAR(s.latitude, c.latitude, 1e-6) << c.sentence;
        EXPECT_NEAR(s.longitude, c.longitude, 1e-6) << c.sentence;
        EXPECT_EQ(s.utc.has_value(), c.hasTime) << c.sentence;
        EXPECT_EQ(s.speedKmh.has_value(), c.hasSpeed) << c.sentence;
        EXPECT_EQ(s.event, '3');
    }
    const std::string first = cases[0].sentence;
    // A null sensor pointer is accepted, and both utc and local are set for a sentence that has a
    // date.
    const kv::TrackSample s = kv::decodeSample(0, first.c_str(), first.size() + 1, nullptr, 9);
    ASSERT_TRUE(s.utc && s.local);
    // The two-digit year 94 is read as 2094 and the fraction .50 as 500 ms. The local text adds
    // nine hours.
    EXPECT_EQ(kv::utcText(*s.utc), "2094-03-23T12:35:19.500Z");
    EXPECT_EQ(kv::localText(*s.local, 9), "2094-03-23T21:35:19.500+09:00");

    // A GGA sentence is not RMC, so hasRmc is false.
    const std::string other = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    EXPECT_FALSE(kv::decodeSample(0, other.c_str(), other.size() + 1, nullptr, 0).hasRmc);
}

} // namespace
