// The list of every numbered bitmap and wave sound the viewer carries. The skin
// generator draws exactly these bitmaps, the sound generator writes exactly
// these waves, and the resource tests check the embedded files against them.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::skin {

// What a bitmap shows; the generator picks its painter by this.
enum class Art {
    Background,       // main window skin, 1020 x 780
    TopPlate,         // name plate over the caption band
    StartScreen,      // splash / password start screen
    FillLeftCap,      // slider and timeline fill: rounded left end
    Fill,             // one-pixel fill column
    FillRightCap,     // rounded right end
    TimelineKnob,     // wide knob of the timeline
    SliderKnob,       // knob of the speed and volume sliders
    SpeedIcon,        // rate symbol in front of the speed slider
    VolumeOn,         // loudspeaker with waves
    VolumeMuted,      // loudspeaker crossed out
    UnitPlate,        // speed unit under the speed digits
    RecordingNormal,  // playlist / file list type icon, normal recording
    RecordingEvent,   // playlist / file list type icon, event recording
    ListArrowUp,      // playlist scroll arrow
    ListArrowDown,    //
    Digit,            // seven-segment speed digit
    Pin,              // event marker pin (black transparent)
    Button,           // face of an owner-drawn button, normal or pressed
    SensitivityTrack, // settings panel: G-sensor sensitivity scale
    ChoiceLeft,       // settings panel: value arrows
    ChoiceRight,      //
    CheckOff,         // settings panel: check box
    CheckOn,          //
    DropClosed,       // settings panel: time-zone drop-down button
    DropOpen,         //
    ZoneUp,           // settings panel: time-zone list scroll buttons
    ZoneDown,         //
    ProgramIcon,      // window icon
};

// The symbol on a button face; None means the button carries its text.
enum class Glyph {
    None,
    Minimise,
    Close,
    MapPin,
    Printer,
    Camera,
    Disk,
    Info,
    Gear,
    Previous,
    Pause,
    Stop,
    Play,
    Next,
    Check,
    ScrollUp,
    ScrollDown,
    ArrowLeft,
    ArrowRight,
    ChevronUp,
    ChevronDown,
};

// Button families share a shape and colouring.
enum class Face {
    None,
    Caption,   // minimise / close in the caption band
    Tool,      // top row of the main window
    Transport, // playback buttons
    Word,      // word buttons of the main window and the panels
    PanelClose // cross on the panels and popups
};

struct BitmapEntry {
    int number;
    int width;
    int height;
    Art art;
    const char* what; // what the picture shows
    // Where the bitmap lands on the main window background, when it always
    // lands there (its corners and margins are taken from the background), or
    // -1 / -1 when it is drawn elsewhere (panels: black backdrop).
    int atX = -1;
    int atY = -1;
    const char* text = nullptr; // word, letter, digit or unit
    Glyph glyph = Glyph::None;
    Face face = Face::None;
    bool pressed = false;
    int partner = 0;               // the other image of a button pair
    uint32_t colour = 0;           // accent (0xRRGGBB) for pins
    bool blackTransparent = false; // drawn through a mask where pure black is transparent
};

struct ButtonPair {
    int normal;
    int pressed;
};

struct WaveEntry {
    int number;
    double seconds; // length of the file
    const char* what;
};

// Every bitmap, sorted by number; the program icon (289) is in the list too.
const std::vector<BitmapEntry>& bitmaps();
const BitmapEntry* findBitmap(int number);
std::vector<ButtonPair> buttonPairs();
const std::vector<WaveEntry>& waves();

constexpr int kBackground = 130;
constexpr int kProgramIcon = 289;

} // namespace kv::skin
