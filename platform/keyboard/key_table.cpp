// The PC keyboard's table and the code page 437 characters of host text.
#include "platform/keyboard/key_table.h"

namespace {

using enum key_role;

// The classic read's words, key by key. The read leaves out what only the
// enhanced read returns (F11, F12, Ctrl+Up, Ctrl+Down, Ctrl+Tab, Alt+Tab,
// Alt+Esc, Alt+Backspace, Alt+Enter, Alt with the grey keys and punctuation,
// Ctrl and Alt with the keypad's operators, the keypad's 5 without Num Lock),
// and the keys that type nothing (Print Screen, Scroll Lock, Pause, the
// Windows and menu keys) have no row.
// clang-format off
constexpr pc_key table[] = {
    // name        code              usage scan  plain   shift   ctrl    alt     role
    {"esc",       "Escape",          0x29, 0x01, 0x011B, 0x011B, 0x011B, 0,      ordinary},
    {"1",         "Digit1",          0x1E, 0x02, 0x0231, 0x0221, 0,      0x7800, ordinary},
    {"2",         "Digit2",          0x1F, 0x03, 0x0332, 0x0340, 0x0300, 0x7900, ordinary},
    {"3",         "Digit3",          0x20, 0x04, 0x0433, 0x0423, 0,      0x7A00, ordinary},
    {"4",         "Digit4",          0x21, 0x05, 0x0534, 0x0524, 0,      0x7B00, ordinary},
    {"5",         "Digit5",          0x22, 0x06, 0x0635, 0x0625, 0,      0x7C00, ordinary},
    {"6",         "Digit6",          0x23, 0x07, 0x0736, 0x075E, 0x071E, 0x7D00, ordinary},
    {"7",         "Digit7",          0x24, 0x08, 0x0837, 0x0826, 0,      0x7E00, ordinary},
    {"8",         "Digit8",          0x25, 0x09, 0x0938, 0x092A, 0,      0x7F00, ordinary},
    {"9",         "Digit9",          0x26, 0x0A, 0x0A39, 0x0A28, 0,      0x8000, ordinary},
    {"0",         "Digit0",          0x27, 0x0B, 0x0B30, 0x0B29, 0,      0x8100, ordinary},
    {"-",         "Minus",           0x2D, 0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, ordinary},
    {"=",         "Equal",           0x2E, 0x0D, 0x0D3D, 0x0D2B, 0,      0x8300, ordinary},
    {"backspace", "Backspace",       0x2A, 0x0E, 0x0E08, 0x0E08, 0x0E7F, 0,      ordinary},
    {"tab",       "Tab",             0x2B, 0x0F, 0x0F09, 0x0F00, 0,      0,      ordinary},
    {"q",         "KeyQ",            0x14, 0x10, 0x1071, 0x1051, 0x1011, 0x1000, letter},
    {"w",         "KeyW",            0x1A, 0x11, 0x1177, 0x1157, 0x1117, 0x1100, letter},
    {"e",         "KeyE",            0x08, 0x12, 0x1265, 0x1245, 0x1205, 0x1200, letter},
    {"r",         "KeyR",            0x15, 0x13, 0x1372, 0x1352, 0x1312, 0x1300, letter},
    {"t",         "KeyT",            0x17, 0x14, 0x1474, 0x1454, 0x1414, 0x1400, letter},
    {"y",         "KeyY",            0x1C, 0x15, 0x1579, 0x1559, 0x1519, 0x1500, letter},
    {"u",         "KeyU",            0x18, 0x16, 0x1675, 0x1655, 0x1615, 0x1600, letter},
    {"i",         "KeyI",            0x0C, 0x17, 0x1769, 0x1749, 0x1709, 0x1700, letter},
    {"o",         "KeyO",            0x12, 0x18, 0x186F, 0x184F, 0x180F, 0x1800, letter},
    {"p",         "KeyP",            0x13, 0x19, 0x1970, 0x1950, 0x1910, 0x1900, letter},
    {"[",         "BracketLeft",     0x2F, 0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0,      ordinary},
    {"]",         "BracketRight",    0x30, 0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0,      ordinary},
    {"enter",     "Enter",           0x28, 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0,      ordinary},
    {nullptr,     "ControlLeft",     0xE0, 0x1D, 0,      0,      0,      0,      ctrl},
    {"a",         "KeyA",            0x04, 0x1E, 0x1E61, 0x1E41, 0x1E01, 0x1E00, letter},
    {"s",         "KeyS",            0x16, 0x1F, 0x1F73, 0x1F53, 0x1F13, 0x1F00, letter},
    {"d",         "KeyD",            0x07, 0x20, 0x2064, 0x2044, 0x2004, 0x2000, letter},
    {"f",         "KeyF",            0x09, 0x21, 0x2166, 0x2146, 0x2106, 0x2100, letter},
    {"g",         "KeyG",            0x0A, 0x22, 0x2267, 0x2247, 0x2207, 0x2200, letter},
    {"h",         "KeyH",            0x0B, 0x23, 0x2368, 0x2348, 0x2308, 0x2300, letter},
    {"j",         "KeyJ",            0x0D, 0x24, 0x246A, 0x244A, 0x240A, 0x2400, letter},
    {"k",         "KeyK",            0x0E, 0x25, 0x256B, 0x254B, 0x250B, 0x2500, letter},
    {"l",         "KeyL",            0x0F, 0x26, 0x266C, 0x264C, 0x260C, 0x2600, letter},
    {";",         "Semicolon",       0x33, 0x27, 0x273B, 0x273A, 0,      0,      ordinary},
    {"'",         "Quote",           0x34, 0x28, 0x2827, 0x2822, 0,      0,      ordinary},
    {"`",         "Backquote",       0x35, 0x29, 0x2960, 0x297E, 0,      0,      ordinary},
    {nullptr,     "ShiftLeft",       0xE1, 0x2A, 0,      0,      0,      0,      shift},
    {"\\",        "Backslash",       0x31, 0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0,      ordinary},
    {"z",         "KeyZ",            0x1D, 0x2C, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, letter},
    {"x",         "KeyX",            0x1B, 0x2D, 0x2D78, 0x2D58, 0x2D18, 0x2D00, letter},
    {"c",         "KeyC",            0x06, 0x2E, 0x2E63, 0x2E43, 0x2E03, 0x2E00, letter},
    {"v",         "KeyV",            0x19, 0x2F, 0x2F76, 0x2F56, 0x2F16, 0x2F00, letter},
    {"b",         "KeyB",            0x05, 0x30, 0x3062, 0x3042, 0x3002, 0x3000, letter},
    {"n",         "KeyN",            0x11, 0x31, 0x316E, 0x314E, 0x310E, 0x3100, letter},
    {"m",         "KeyM",            0x10, 0x32, 0x326D, 0x324D, 0x320D, 0x3200, letter},
    {"comma",     "Comma",           0x36, 0x33, 0x332C, 0x333C, 0,      0,      ordinary},
    {".",         "Period",          0x37, 0x34, 0x342E, 0x343E, 0,      0,      ordinary},
    {"/",         "Slash",           0x38, 0x35, 0x352F, 0x353F, 0,      0,      ordinary},
    {nullptr,     "ShiftRight",      0xE5, 0x36, 0,      0,      0,      0,      shift},
    {nullptr,     "NumpadMultiply",  0x55, 0x37, 0x372A, 0x372A, 0,      0,      ordinary},
    {nullptr,     "AltLeft",         0xE2, 0x38, 0,      0,      0,      0,      alt},
    {"space",     "Space",           0x2C, 0x39, 0x3920, 0x3920, 0x3920, 0x3920, ordinary},
    {nullptr,     "CapsLock",        0x39, 0x3A, 0,      0,      0,      0,      caps_lock},
    {"f1",        "F1",              0x3A, 0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800, ordinary},
    {"f2",        "F2",              0x3B, 0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900, ordinary},
    {"f3",        "F3",              0x3C, 0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00, ordinary},
    {"f4",        "F4",              0x3D, 0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00, ordinary},
    {"f5",        "F5",              0x3E, 0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00, ordinary},
    {"f6",        "F6",              0x3F, 0x40, 0x4000, 0x5900, 0x6300, 0x6D00, ordinary},
    {"f7",        "F7",              0x40, 0x41, 0x4100, 0x5A00, 0x6400, 0x6E00, ordinary},
    {"f8",        "F8",              0x41, 0x42, 0x4200, 0x5B00, 0x6500, 0x6F00, ordinary},
    {"f9",        "F9",              0x42, 0x43, 0x4300, 0x5C00, 0x6600, 0x7000, ordinary},
    {"f10",       "F10",             0x43, 0x44, 0x4400, 0x5D00, 0x6700, 0x7100, ordinary},
    {nullptr,     "NumLock",         0x53, 0x45, 0,      0,      0,      0,      num_lock},
    // The keypad: plain is the navigation key printed on it, shift its digit.
    {nullptr,     "Numpad7",         0x5F, 0x47, 0x4700, 0x4737, 0x7700, 0,      keypad},
    {nullptr,     "Numpad8",         0x60, 0x48, 0x4800, 0x4838, 0,      0,      keypad},
    {nullptr,     "Numpad9",         0x61, 0x49, 0x4900, 0x4939, 0x8400, 0,      keypad},
    {nullptr,     "NumpadSubtract",  0x56, 0x4A, 0x4A2D, 0x4A2D, 0,      0,      ordinary},
    {nullptr,     "Numpad4",         0x5C, 0x4B, 0x4B00, 0x4B34, 0x7300, 0,      keypad},
    {nullptr,     "Numpad5",         0x5D, 0x4C, 0,      0x4C35, 0,      0,      keypad},
    {nullptr,     "Numpad6",         0x5E, 0x4D, 0x4D00, 0x4D36, 0x7400, 0,      keypad},
    {nullptr,     "NumpadAdd",       0x57, 0x4E, 0x4E2B, 0x4E2B, 0,      0,      ordinary},
    {nullptr,     "Numpad1",         0x59, 0x4F, 0x4F00, 0x4F31, 0x7500, 0,      keypad},
    {nullptr,     "Numpad2",         0x5A, 0x50, 0x5000, 0x5032, 0,      0,      keypad},
    {nullptr,     "Numpad3",         0x5B, 0x51, 0x5100, 0x5133, 0x7600, 0,      keypad},
    {nullptr,     "Numpad0",         0x62, 0x52, 0x5200, 0x5230, 0,      0,      keypad},
    {nullptr,     "NumpadDecimal",   0x63, 0x53, 0x5300, 0x532E, 0,      0,      keypad},
    // The 102-key keyboard's extra key, left of Z.
    {nullptr,     "IntlBackslash",   0x64, 0x56, 0x565C, 0x567C, 0,      0,      ordinary},
    // The grey keys, E0 and a keypad key's scan code: the classic read gives
    // them as the keypad's navigation keys, whatever Num Lock and Shift say.
    {nullptr,     "NumpadEnter",     0x58, 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0,      ordinary},
    {nullptr,     "ControlRight",    0xE4, 0x1D, 0,      0,      0,      0,      ctrl},
    {nullptr,     "NumpadDivide",    0x54, 0x35, 0x352F, 0x352F, 0,      0,      ordinary},
    {nullptr,     "AltRight",        0xE6, 0x38, 0,      0,      0,      0,      alt},
    {"home",      "Home",            0x4A, 0x47, 0x4700, 0x4700, 0x7700, 0,      ordinary},
    {"up",        "ArrowUp",         0x52, 0x48, 0x4800, 0x4800, 0,      0,      ordinary},
    {"pgup",      "PageUp",          0x4B, 0x49, 0x4900, 0x4900, 0x8400, 0,      ordinary},
    {"left",      "ArrowLeft",       0x50, 0x4B, 0x4B00, 0x4B00, 0x7300, 0,      ordinary},
    {"right",     "ArrowRight",      0x4F, 0x4D, 0x4D00, 0x4D00, 0x7400, 0,      ordinary},
    {"end",       "End",             0x4D, 0x4F, 0x4F00, 0x4F00, 0x7500, 0,      ordinary},
    {"down",      "ArrowDown",       0x51, 0x50, 0x5000, 0x5000, 0,      0,      ordinary},
    {"pgdn",      "PageDown",        0x4E, 0x51, 0x5100, 0x5100, 0x7600, 0,      ordinary},
    {"ins",       "Insert",          0x49, 0x52, 0x5200, 0x5200, 0,      0,      ordinary},
    {"del",       "Delete",          0x4C, 0x53, 0x5300, 0x5300, 0,      0,      ordinary},
};

// Unicode for code page 437's characters 0x80 to 0xFF, sixteen a row.
constexpr char32_t cp437_high[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

std::string text_for_word(std::uint16_t word) {
    // A word of 0 is an empty column, so the empty text means that the combination types nothing.
    // It must be caught before the split below, which would otherwise make it a text of two NUL
    // bytes, and callers could no longer tell it from a key.
    if (word == 0) return {};
    const char character = static_cast<char>(word & 0xFF);
    // The scan code is dropped once there is a character, so keys that type the same character
    // give equal texts: 0x0837 from the main block and 0x4737 from the keypad are both "7".
    if (character != 0) return std::string(1, character);
    // The braces build a string of exactly two bytes, the first of them NUL; made from a C string
    // it would end at the NUL and be empty. 0x4800, the up key, becomes NUL and 0x48, and 0x0300,
    // Ctrl with 2, becomes NUL and 0x03.
    return std::string{'\0', static_cast<char>(word >> 8)};
}

} // namespace

// The span and the pointers the finders return all point into this constant table, so they hold
// for the whole run and nobody frees them. Row order counts for a search by text: where several
// rows give the same text, the first is met first, as with "7", which the main block's row gives
// before the keypad's.
std::span<const pc_key> pc_keys() {
    return table;
}

// No two rows share a usage, so at most one can match. The scan code would not do as the key to
// search by: 0x1C stands for both Enter, usage 0x28, and the keypad's Enter, usage 0x58. A key
// without a row, such as F11 with usage 0x44, gives nullptr, which the caller has to test before
// using the result.
const pc_key* find_key_by_usage(int usage) {
    for (const pc_key& key : table)
        if (key.usage == usage) return &key;
    return nullptr;
}

// The match is exact, case included, and is by the key's place and not by what is printed on it:
// "KeyQ" is the same row under any layout. Left and right modifiers have rows of their own,
// "ShiftLeft" and "ShiftRight", with the same role. Every row has a code, so no null test is
// needed here, unlike in the search by name.
const pc_key* find_key_by_code(std::string_view code) {
    for (const pc_key& key : table)
        if (code == key.code) return &key;
    return nullptr;
}

// Rows without a name must be skipped before the comparison, since a string_view cannot be made
// from a null pointer. Names lead only to the main block, the function keys and the grey
// navigation keys: "7" is never the keypad's 7, and "shift" finds nothing. The comma key answers
// to "comma" and not to ",".
const pc_key* find_key_by_name(std::string_view name) {
    for (const pc_key& key : table)
        if (key.name != nullptr && name == key.name) return &key;
    return nullptr;
}

// Picks one of the key's four columns and turns its word into text. For the A key, plain gives
// 0x1E61 and so "a", Shift gives 0x1E41 and so "A", Ctrl gives byte 1, and Alt gives NUL and 0x1E.
// The modifier and lock keys have 0 in every column, so they give the empty text whatever is held.
// The function keeps no state: the caller tracks the held keys and both locks and passes them in.
std::string key_text_for(const pc_key& key, key_modifiers held, bool num_lock, bool caps_lock) {
    // An empty Alt column is final and does not fall through to Ctrl or Shift: Ctrl, Alt and Enter
    // together give nothing, though Ctrl and Enter give byte 10. The locks play no part in either
    // of these two columns.
    if (held.alt) return text_for_word(key.alt);
    if (held.ctrl) return text_for_word(key.ctrl);
    bool shifted = held.shift;
    // A lock flips Shift instead of setting it, so the two cancel out: with Caps Lock on, A gives
    // "A" and Shift with A gives "a". With Num Lock on, the keypad's 7 gives "7", and with Shift
    // it gives NUL and 0x47, the Home key. Each lock touches its own role only, so Caps Lock
    // leaves the digits alone and Num Lock leaves the grey arrows alone.
    if ((key.role == letter && caps_lock) || (key.role == keypad && num_lock)) shifted = !shifted;
    return text_for_word(shifted ? key.shift : key.plain);
}

// Judges by the plain column alone, whatever is held. Space is left out because the test is for
// more than a blank, and Enter, Tab, Backspace and Esc because their characters lie below it.
// Function and arrow keys have a character of 0 and drop out the same way.
bool is_character_key(const pc_key& key) {
    constexpr int first_keypad_usage = 0x54, intl_backslash_usage = 0x64;
    const int c = key.plain & 0xFF;
    // The usage test is there for the keypad's operators, 0x54 to 0x57, which type printable
    // characters without being in the main block: "/" at 0x38 counts, "/" at 0x54 does not. The
    // extra key left of Z has to be let in by its own usage, since 0x64 lies above the keypad's.
    return c > ' ' && c < 0x7F && (key.usage < first_keypad_usage || key.usage == intl_backslash_usage);
}

// Printable ASCII is the same in both sets and needs no search. Control codes and 0x7F are not in
// the table either, so they end in 0, as does a character the code page lacks, such as the euro
// sign. No character that is found gives 0, so the caller can take 0 as none.
unsigned char cp437_for(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
    // The place in the table is the code less 0x80: U'é' is third in the first row, index 2, and
    // gives 0x82, and the last entry, index 127, gives 0xFF. Only the exact code point matches, so
    // a lookalike is not found: U'ß' gives 0xE1, but the Greek small beta gives 0.
    for (int i = 0; i < 128; ++i)
        if (cp437_high[i] == c) return static_cast<unsigned char>(0x80 + i);
    return 0;
}
