/*
 * Turns Qt key events into virtual-key numbers and decides from those numbers which keys count as
 * typing. isTypingKey() builds on virtualKeyCode(), so a number changed or added there may also
 * move a key into or out of its ranges.
 */
#include "ui/key_codes.h"

#include <QKeyEvent>

namespace kestrel {

namespace {

struct KeyNumber {
    int qtKey;
    std::int32_t number;
};

constexpr KeyNumber kKeyNumbers[] = {
    {Qt::Key_Backspace, 8},      {Qt::Key_Tab, 9},           {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},         {Qt::Key_Shift, 16},        {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},           {Qt::Key_Pause, 19},        {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},        {Qt::Key_Space, 32},        {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},      {Qt::Key_End, 35},          {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},          {Qt::Key_Up, 38},           {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},          {Qt::Key_Insert, 45},       {Qt::Key_Delete, 46},
    {Qt::Key_Semicolon, 186},    {Qt::Key_Equal, 187},       {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},        {Qt::Key_Period, 190},      {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192},    {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222},
};

} // namespace

std::int32_t virtualKeyCode(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // The keypad is tested first because Qt gives its digits the same key values as the main row:
    // 5 is 101 on the keypad and 53 elsewhere.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key; // the same numbers as the characters of the unshifted key caps
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    // Minus, Period and Slash are also in the table with their main keyboard numbers, so the
    // keypad's must be settled before it is searched. Other keypad keys, such as Enter, fall
    // through to the table.
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    for (const KeyNumber& entry : kKeyNumbers)
        if (entry.qtKey == key) return entry.number;
    return 0;
}

bool isTypingKey(const QKeyEvent& event) {
    const std::int32_t n = virtualKeyCode(event);
    switch (n) {
    case 8:
    case 32:
    case 35:
    case 36:
    case 39:
    case 46: return true;
    default: break;
    }
    // Shifted punctuation has no number of its own above; any printable text types too.
    if (n == 0) return !event.text().isEmpty() && event.text().at(0).isPrint();
    // The ranges are digits and letters, the keypad, and punctuation. Left, Up and Down (37, 38,
    // 40) are in none of them and give false.
    return (n >= 48 && n <= 90) || (n >= 96 && n <= 111) || (n >= 186 && n <= 226);
}

} // namespace kestrel
