// Keys as the Logo programs see them: the virtual-key numbers of the keyboard primitives
// (65 for the A key whatever the shift state, 37 to 40 for the arrows), and the typing
// keys that the commander's buttons and the screen pass on to the input line.
#pragma once

#include <cstdint>

class QKeyEvent;

namespace kestrel {

// 0 for a key without a number.
std::int32_t virtualKeyCode(const QKeyEvent& event);
// Backspace, Space, End, Home, Right, Delete, digits, letters, the keypad and punctuation.
bool isTypingKey(const QKeyEvent& event);

} // namespace kestrel
