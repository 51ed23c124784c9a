#include "tools/skin/SkinCatalogue.h"

#include <algorithm>

namespace kv::skin {

namespace {

BitmapEntry plain(int number, int w, int h, Art art, const char* what, int x = -1, int y = -1,
                  const char* text = nullptr) {
    BitmapEntry e{number, w, h, art, what};
    e.atX = x;
    e.atY = y;
    e.text = text;
    return e;
}

// Adds both images of a button: `normal` and `pressed` with the same face.
void button(std::vector<BitmapEntry>& out, int normal, int pressed, int w, int h, Face face,
            Glyph glyph, const char* text, const char* what, int x = -1, int y = -1) {
    for (const bool down : {false, true}) {
        BitmapEntry e{down ? pressed : normal, w, h, Art::Button, what};
        e.atX = x;
        e.atY = y;
        e.text = text;
        e.glyph = glyph;
        e.face = face;
        e.pressed = down;
        e.partner = down ? normal : pressed;
        out.push_back(e);
    }
}

BitmapEntry scrollButton(int number, Glyph glyph, const char* what) {
    BitmapEntry e{number, 25, 23, Art::Button, what};
    e.glyph = glyph;
    e.face = Face::Word;
    return e;
}

std::vector<BitmapEntry> build() {
    std::vector<BitmapEntry> v;

    // Main window skin.
    v.push_back(plain(130, 1020, 780, Art::Background, "main window background", 0, 0));
    v.push_back(plain(303, 170, 40, Art::TopPlate, "name plate over the caption band", 420, 0));
    v.push_back(plain(304, 440, 238, Art::StartScreen, "start screen: splash and password box"));

    // Slider and timeline fill, drawn on the grooves; the speed slider's left
    // end is the reference for the backdrop (all three grooves are alike).
    v.push_back(plain(181, 5, 8, Art::FillLeftCap, "fill: left cap", 628, 486));
    v.push_back(plain(182, 1, 8, Art::Fill, "fill: one-pixel column", 633, 486));
    v.push_back(plain(183, 5, 8, Art::FillRightCap, "fill: right cap", 755, 486));
    v.push_back(plain(184, 33, 20, Art::TimelineKnob, "timeline knob", 36, 481));
    v.push_back(plain(194, 23, 20, Art::SliderKnob, "speed and volume knob", 682, 481));
    v.push_back(plain(191, 25, 20, Art::SpeedIcon, "speed icon", 602, 480));
    v.push_back(plain(193, 25, 20, Art::VolumeOn, "volume icon, sound on", 791, 480));
    v.push_back(plain(192, 25, 20, Art::VolumeMuted, "volume icon, muted", 791, 480));

    v.push_back(plain(322, 76, 20, Art::UnitPlate, "speed unit plate KM/H", 472, 704, "KM/H"));
    v.push_back(plain(321, 76, 20, Art::UnitPlate, "speed unit plate MILE", 472, 704, "MILE"));
    v.push_back(plain(323, 76, 20, Art::UnitPlate, "speed unit plate KNOT", 472, 704, "KNOT"));

    // Type icons of the playlist rows and the file list rows.
    v.push_back(plain(195, 14, 14, Art::RecordingNormal, "normal recording icon", 618, 581));
    v.push_back(plain(196, 14, 14, Art::RecordingEvent, "event recording icon", 618, 581));
    v.push_back(plain(205, 15, 13, Art::ListArrowUp, "playlist scroll arrow up", 971, 578));
    v.push_back(plain(206, 15, 13, Art::ListArrowDown, "playlist scroll arrow down", 971, 739));

    static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int d = 0; d < 10; ++d) {
        v.push_back(
            plain(243 + d, 24, 44, Art::Digit, "speed digit", 472 + 26 * (d % 3), 659, kDigits[d]));
    }

    // Event marker pins, black transparent.
    struct PinSpec {
        int number;
        const char* letter;
        uint32_t colour;
    };
    static const PinSpec kPins[] = {
        {312, "P", 0x9a6bff}, {294, "I", 0x2f7dff}, {295, "E", 0x2fc84a},
        {296, "G", 0xe8323c}, {313, "S", 0xf0c020}, {316, "D", 0xff8a1e},
        {315, "R", 0xe040a0}, {317, "F", 0x20c8d8}, {318, "1", 0xa0a8b0},
    };
    for (const PinSpec& p : kPins) {
        BitmapEntry e = plain(p.number, 11, 22, Art::Pin, "event marker pin", -1, -1, p.letter);
        e.colour = p.colour;
        e.blackTransparent = true;
        v.push_back(e);
    }

    // Main window buttons (normal / pressed), at their main-mode positions.
    button(v, 143, 144, 45, 25, Face::Caption, Glyph::Minimise, nullptr, "minimise", 905, 1);
    button(v, 141, 142, 45, 25, Face::Caption, Glyph::Close, nullptr, "close the program", 950, 1);
    button(v, 190, 188, 35, 36, Face::Tool, Glyph::MapPin, nullptr, "map view", 738, 48);
    button(v, 147, 145, 35, 36, Face::Tool, Glyph::Printer, nullptr, "print the screen", 784, 48);
    button(v, 151, 149, 35, 36, Face::Tool, Glyph::Camera, nullptr, "JPEG capture", 825, 48);
    button(v, 274, 275, 35, 36, Face::Tool, Glyph::Disk, nullptr, "MP4 copy", 866, 48);
    button(v, 237, 235, 35, 36, Face::Tool, Glyph::Info, nullptr, "information", 907, 48);
    button(v, 159, 157, 35, 36, Face::Tool, Glyph::Gear, nullptr, "settings", 953, 48);
    button(v, 160, 162, 40, 35, Face::Transport, Glyph::Previous, nullptr, "previous entry", 52,
           539);
    button(v, 166, 168, 40, 35, Face::Transport, Glyph::Pause, nullptr, "pause", 129, 539);
    button(v, 169, 171, 40, 35, Face::Transport, Glyph::Stop, nullptr, "stop", 206, 539);
    button(v, 172, 174, 40, 35, Face::Transport, Glyph::Play, nullptr, "play", 283, 539);
    button(v, 175, 177, 40, 35, Face::Transport, Glyph::Next, nullptr, "next entry", 360, 539);
    button(v, 264, 265, 74, 22, Face::Word, Glyph::None, "Clear", "clear the playlist", 692, 525);
    button(v, 178, 180, 105, 22, Face::Word, Glyph::None, "Open Files", "file open panel", 771,
           525);
    button(v, 286, 285, 105, 22, Face::Word, Glyph::None, "Open Folder", "choose the card folder",
           881, 525);
    // The password OK button sits on the start screen, beside the password box.
    button(v, 240, 242, 29, 29, Face::Word, Glyph::Check, nullptr, "accept the password");

    // Panels and popups (black backdrop). The cross is shared by the file
    // open panel, the settings panel, the save panel, the password popup, the
    // map view and the information and video popups.
    button(v, 207, 209, 45, 25, Face::PanelClose, Glyph::Close, nullptr, "close a panel");
    // Folder choice: the file open panel's location button; the settings and
    // save panels use the same 120 x 27 images.
    button(v, 213, 215, 120, 27, Face::Word, Glyph::None, "Select Dir", "choose a folder");
    button(v, 262, 263, 45, 27, Face::Word, Glyph::None, "Add", "add to the playlist");
    // The file list's scroll buttons are single images.
    v.push_back(scrollButton(218, Glyph::ScrollUp, "file list page up"));
    v.push_back(scrollButton(219, Glyph::ScrollDown, "file list page down"));
    button(v, 210, 212, 86, 29, Face::Word, Glyph::None, "Ok", "password popup / save panel OK");

    // The settings panel's own images. Its page buttons and controls have no
    // numbers of their own in the panel's description; these numbers are
    // ours, taken from unused slots next to the related images.
    button(v, 222, 224, 86, 29, Face::Word, Glyph::None, "Capture", "capture page action");
    button(v, 225, 227, 86, 29, Face::Word, Glyph::None, "Save", "copy and device page action");
    button(v, 228, 230, 86, 29, Face::Word, Glyph::None, "Exit", "settings and save panel exit");
    // Sensitivity scale: 260 x 40 at (23, 78); its groove takes the 5 x 8 fill
    // caps at (23, 89) and (268, 89), so the groove runs 11 .. 19 inside it.
    v.push_back(plain(185, 260, 40, Art::SensitivityTrack, "G-sensor sensitivity scale"));
    v.push_back(plain(197, 25, 19, Art::ChoiceLeft, "choice arrow left"));
    v.push_back(plain(198, 25, 19, Art::ChoiceRight, "choice arrow right"));
    v.push_back(plain(199, 25, 25, Art::CheckOff, "check box, off"));
    v.push_back(plain(200, 25, 25, Art::CheckOn, "check box, on"));
    v.push_back(plain(201, 25, 25, Art::DropClosed, "time-zone drop-down, list closed"));
    v.push_back(plain(202, 25, 25, Art::DropOpen, "time-zone drop-down, list open"));
    // The zone list's scroll buttons: click areas (251, 175)-(276, 200) and
    // (251, 344)-(276, 369), so 25 x 25.
    v.push_back(plain(203, 25, 25, Art::ZoneUp, "time-zone list up"));
    v.push_back(plain(204, 25, 25, Art::ZoneDown, "time-zone list down"));

    v.push_back(plain(kProgramIcon, 64, 64, Art::ProgramIcon, "program icon"));

    std::sort(v.begin(), v.end(),
              [](const BitmapEntry& a, const BitmapEntry& b) { return a.number < b.number; });
    return v;
}

} // namespace

const std::vector<BitmapEntry>& bitmaps() {
    static const std::vector<BitmapEntry> all = build();
    return all;
}

const BitmapEntry* findBitmap(int number) {
    for (const BitmapEntry& e : bitmaps()) {
        if (e.number == number) {
            return &e;
        }
    }
    return nullptr;
}

std::vector<ButtonPair> buttonPairs() {
    std::vector<ButtonPair> pairs;
    for (const BitmapEntry& e : bitmaps()) {
        if (e.art == Art::Button && !e.pressed && e.partner != 0) {
            pairs.push_back({e.number, e.partner});
        }
    }
    return pairs;
}

const std::vector<WaveEntry>& waves() {
    static const std::vector<WaveEntry> all = {
        {284, 0.06, "button click"},     {287, 0.9, "notification chime"},
        {290, 2.8, "start-up jingle"},   {291, 0.6, "error notification"},
        {292, 0.45, "playlist cleared"}, {293, 1.1, "closing"},
    };
    return all;
}

} // namespace kv::skin
