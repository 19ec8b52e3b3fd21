// Calls into shared libraries: `dllload`, `dllfree` and `dllcall`.
//
// The loaded libraries form one list, the library loaded last at its front; each entry
// holds the name it was loaded by, the loader's handle and a use count. Loading a name
// already in the list (names compare without regard to case) adds a use; freeing drops
// one and unloads the library when none is left. A call finds its function in a named
// library or, without a name, in the first library of the list that has it.
//
// A call list reads [result-type function type data type data ...]; the pairs are listed
// from the function's last parameter to its first. Type letters: W and L a 32-bit
// integer (a W result keeps its low 16 bits, unsigned), F a double, S a text (passed as a
// NUL-terminated copy that lives for the call; a text result is copied, at most 255
// characters), V nothing. Texts cross as UTF-8.
#pragma once

namespace kestrel::devices {

void registerLibraryCallPrimitives();

} // namespace kestrel::devices
