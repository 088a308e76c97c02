// One table ties SDL scancodes (USB usage numbers) to the keyboard scan codes the game stores
// in its bindings, with the name each key shows.
#include "platform/input/InputDevice.h"

namespace plat {
namespace {

// Both lookups take the first matching row, so neither an sdl value nor a code may appear twice.
struct ScanCodeEntry {
    // An int, like the lookup's argument: 260 cut to a byte would become 4 and read as the A key.
    int sdl;
    // Never 0, which the lookup returns for an unknown key. Some pairs differ only by 0x80: Enter
    // is 0x1C and Num Enter 0x9C, so the code needs all eight bits.
    uint8_t code;
    const char* name;
};

// The sdl column has gaps (50, 102 and 103 among them), so an SDL scancode is no index into the
// rows and the lookups search them. A row added here serves both directions.
constexpr ScanCodeEntry kScanCodes[] = {
    {4, 0x1E, "A"},
    {5, 0x30, "B"},
    {6, 0x2E, "C"},
    {7, 0x20, "D"},
    {8, 0x12, "E"},
    {9, 0x21, "F"},
    {10, 0x22, "G"},
    {11, 0x23, "H"},
    {12, 0x17, "I"},
    {13, 0x24, "J"},
    {14, 0x25, "K"},
    {15, 0x26, "L"},
    {16, 0x32, "M"},
    {17, 0x31, "N"},
    {18, 0x18, "O"},
    {19, 0x19, "P"},
    {20, 0x10, "Q"},
    {21, 0x13, "R"},
    {22, 0x1F, "S"},
    {23, 0x14, "T"},
    {24, 0x16, "U"},
    {25, 0x2F, "V"},
    {26, 0x11, "W"},
    {27, 0x2D, "X"},
    {28, 0x15, "Y"},
    {29, 0x2C, "Z"},
    {30, 0x02, "1"},
    {31, 0x03, "2"},
    {32, 0x04, "3"},
    {33, 0x05, "4"},
    {34, 0x06, "5"},
    {35, 0x07, "6"},
    {36, 0x08, "7"},
    {37, 0x09, "8"},
    {38, 0x0A, "9"},
    {39, 0x0B, "0"},
    {40, 0x1C, "Enter"},
    {41, 0x01, "Esc"},
    {42, 0x0E, "Backspace"},
    {43, 0x0F, "Tab"},
    {44, 0x39, "Space"},
    {45, 0x0C, "-"},
    {46, 0x0D, "="},
    {47, 0x1A, "["},
    {48, 0x1B, "]"},
    {49, 0x2B, "\\"},
    {51, 0x27, ";"},
    {52, 0x28, "'"},
    {53, 0x29, "`"},
    {54, 0x33, ","},
    {55, 0x34, "."},
    {56, 0x35, "/"},
    {57, 0x3A, "Caps Lock"},
    {58, 0x3B, "F1"},
    {59, 0x3C, "F2"},
    {60, 0x3D, "F3"},
    {61, 0x3E, "F4"},
    {62, 0x3F, "F5"},
    {63, 0x40, "F6"},
    {64, 0x41, "F7"},
    {65, 0x42, "F8"},
    {66, 0x43, "F9"},
    {67, 0x44, "F10"},
    {68, 0x57, "F11"},
    {69, 0x58, "F12"},
    {70, 0xB7, "Prnt Scrn"},
    {71, 0x46, "Scroll Lock"},
    {72, 0xC5, "Pause"},
    {73, 0xD2, "Insert"},
    {74, 0xC7, "Home"},
    {75, 0xC9, "Page Up"},
    {76, 0xD3, "Delete"},
    {77, 0xCF, "End"},
    {78, 0xD1, "Page Down"},
    {79, 0xCD, "Right"},
    {80, 0xCB, "Left"},
    {81, 0xD0, "Down"},
    {82, 0xC8, "Up"},
    {83, 0x45, "Num Lock"},
    {84, 0xB5, "Num /"},
    {85, 0x37, "Num *"},
    {86, 0x4A, "Num -"},
    {87, 0x4E, "Num +"},
    {88, 0x9C, "Num Enter"},
    {89, 0x4F, "Num 1"},
    {90, 0x50, "Num 2"},
    {91, 0x51, "Num 3"},
    {92, 0x4B, "Num 4"},
    {93, 0x4C, "Num 5"},
    {94, 0x4D, "Num 6"},
    {95, 0x47, "Num 7"},
    {96, 0x48, "Num 8"},
    {97, 0x49, "Num 9"},
    {98, 0x52, "Num 0"},
    {99, 0x53, "Num Del"},
    {100, 0x56, "<"},
    {101, 0xDD, "Application"},
    {104, 0x64, "F13"},
    {105, 0x65, "F14"},
    {106, 0x66, "F15"},
    {224, 0x1D, "Ctrl"},
    {225, 0x2A, "Shift"},
    {226, 0x38, "Alt"},
    {227, 0xDB, "Left Windows"},
    {228, 0x9D, "Right Ctrl"},
    {229, 0x36, "Right Shift"},
    {230, 0xB8, "Right Alt"},
    {231, 0xDC, "Right Windows"},
};

}  // namespace

// SDL to game: 40 matches the Enter row and gives 0x1C.
uint8_t SdlScancodeToScanCode(int sdlScancode) {
    for (const ScanCodeEntry& e : kScanCodes)
        if (e.sdl == sdlScancode) return e.code;
    // The input backend tests for this 0 and drops the key event.
    return 0;
}

// Game to label: 0x1D gives "Ctrl", 0x9D "Right Ctrl". The text is a string literal, so the
// pointer stays valid and must not be freed.
const char* ScanCodeName(uint8_t code) {
    for (const ScanCodeEntry& e : kScanCodes)
        if (e.code == code) return e.name;
    // Code 0 ends here too, so a caller must test for null before showing the name.
    return nullptr;
}

}  // namespace plat
