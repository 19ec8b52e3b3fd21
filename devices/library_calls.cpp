#include "devices/library_calls.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "prims/readers.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::devices {

namespace {

struct LoadedLibrary {
    std::string name; // as given to dllload, in the code page
    void* handle = nullptr;
    std::int32_t uses = 0;
};

// Front: the library loaded last.
std::list<LoadedLibrary> gLibraries;

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && compareIgnoringCase(a.data(), b.data(), a.size()) == 0;
}

std::list<LoadedLibrary>::iterator findLibrary(const std::string& name) {
    for (auto it = gLibraries.begin(); it != gLibraries.end(); ++it)
        if (sameName(it->name, name)) return it;
    return gLibraries.end();
}

NodeRef primDllload(NodeRef inputs) {
    const std::string name = formatToText(inputAt(inputs, 0));
    auto found = findLibrary(name);
    if (found != gLibraries.end()) {
        ++found->uses;
        return gUnbound;
    }
    // The loader takes an empty name for the program itself, which names no library.
    void* handle = name.empty() ? nullptr : dlopen(toUtf8(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return raiseError(ErrorKind::DllLoadFailed, kNil);
    gLibraries.push_front(LoadedLibrary{name, handle, 1});
    return gUnbound;
}

NodeRef primDllfree(NodeRef inputs) {
    auto entry = gLibraries.begin();
    if (inputs) entry = findLibrary(formatToText(inputAt(inputs, 0)));
    if (entry == gLibraries.end()) return raiseError(ErrorKind::DllNotLoaded, kNil);
    if (--entry->uses > 0) return gUnbound;
    dlclose(entry->handle);
    gLibraries.erase(entry);
    return gUnbound;
}

// ---- one call -------------------------------------------------------------------------

// One argument as the call passes it; the storage of its value lives with it.
struct Argument {
    ffi_type* type = nullptr;
    std::int32_t integer = 0;
    double real = 0;
    std::string text;
    char* textAddress = nullptr;
    void* value = nullptr;
};

// The result type letter's place in the table, or nothing for an unknown letter.
enum class TypeLetter { Word, Long, Float, Text, Void };

std::optional<TypeLetter> typeLetterOf(const std::string& typeWord) {
    if (typeWord.empty()) return std::nullopt;
    switch (upperChar((unsigned char)typeWord[0])) {
    case 'W': return TypeLetter::Word;
    case 'L': return TypeLetter::Long;
    case 'F': return TypeLetter::Float;
    case 'S': return TypeLetter::Text;
    case 'V': return TypeLetter::Void;
    default: return std::nullopt;
    }
}

// Decimal integer conversion as the C library's atoi reads it, wrapped into 32 bits.
std::int32_t decimalInteger(const std::string& text) {
    return std::int32_t(std::uint32_t(std::strtoll(text.c_str(), nullptr, 10)));
}

// Prepares one argument; false for V, which passes nothing.
bool prepareArgument(TypeLetter letter, const std::string& data, Argument& argument) {
    switch (letter) {
    case TypeLetter::Word:
    case TypeLetter::Long:
        argument.type = &ffi_type_sint32;
        argument.integer = decimalInteger(data);
        return true;
    case TypeLetter::Float:
        argument.type = &ffi_type_double;
        argument.real = std::strtod(data.c_str(), nullptr);
        return true;
    case TypeLetter::Text:
        argument.type = &ffi_type_pointer;
        argument.text = toUtf8(data);
        return true;
    case TypeLetter::Void: return false;
    }
    return false;
}

void* valueAddress(Argument& argument) {
    if (argument.type == &ffi_type_sint32) return &argument.integer;
    if (argument.type == &ffi_type_double) return &argument.real;
    argument.textAddress = argument.text.data();
    return &argument.textAddress;
}

ffi_type* resultType(TypeLetter letter) {
    switch (letter) {
    case TypeLetter::Word:
    case TypeLetter::Long: return &ffi_type_sint32;
    case TypeLetter::Float: return &ffi_type_double;
    case TypeLetter::Text: return &ffi_type_pointer;
    case TypeLetter::Void: return &ffi_type_void;
    }
    return &ffi_type_void;
}

// The result's text by its type letter, at most 255 characters.
std::string resultText(TypeLetter letter, const void* result) {
    char buffer[64];
    switch (letter) {
    case TypeLetter::Word: {
        const auto value = std::int32_t(*static_cast<const ffi_arg*>(result));
        std::snprintf(buffer, sizeof buffer, "%d", int(std::uint32_t(value) & 0xffff));
        return buffer;
    }
    case TypeLetter::Long: {
        const auto value = std::int32_t(*static_cast<const ffi_arg*>(result));
        std::snprintf(buffer, sizeof buffer, "%ld", long(value));
        return buffer;
    }
    case TypeLetter::Float:
        std::snprintf(buffer, sizeof buffer, "%f", *static_cast<const double*>(result));
        return buffer;
    case TypeLetter::Text: {
        // The block stays the library's: nothing here can tell whether it came from the
        // allocator, and freeing a static text would bring the program down.
        const char* text = *static_cast<char* const*>(result);
        if (!text) return {};
        std::size_t length = 0;
        while (length < 255 && text[length])
            ++length;
        return fromUtf8(std::string_view(text, length));
    }
    case TypeLetter::Void: return {};
    }
    return {};
}

void* findFunction(const std::string& functionName, NodeRef libraryInput, bool& libraryMissing) {
    const std::string symbol = toUtf8(functionName);
    libraryMissing = false;
    if (libraryInput != gUnbound) {
        auto entry = findLibrary(formatToText(libraryInput));
        if (entry == gLibraries.end()) {
            libraryMissing = true;
            return nullptr;
        }
        return dlsym(entry->handle, symbol.c_str());
    }
    for (const LoadedLibrary& library : gLibraries)
        if (void* function = dlsym(library.handle, symbol.c_str())) return function;
    return nullptr;
}

// The call list's elements as texts.
std::vector<std::string> callWords(NodeRef list) {
    std::vector<std::string> words;
    for (NodeRef p = list; p; p = rest(p))
        words.push_back(formatToText(first(p)));
    return words;
}

NodeRef primDllcall(NodeRef inputs) {
    if (gLibraries.empty()) return raiseError(ErrorKind::DllNotLoaded, kNil);
    NodeRef callList = inputAt(inputs, 0);
    if (!isPairList(callList)) return raiseError(ErrorKind::BadInput, callList);
    if (listLength(callList) % 2 != 0) return raiseError(ErrorKind::DllUnpaired, kNil);
    const std::vector<std::string> words = callWords(callList);

    // The function is found before any type word is looked at; input types are checked
    // before the result type, as they are passed before the result is converted.
    bool libraryMissing = false;
    void* function = findFunction(words[1], inputAt(inputs, 1), libraryMissing);
    if (libraryMissing) return raiseError(ErrorKind::DllNotLoaded, kNil);
    if (!function) return raiseError(ErrorKind::DllNoFunction, kNil);

    // Pairs run from the last parameter to the first.
    std::deque<Argument> arguments;
    for (std::size_t i = words.size() - 2; i >= 2; i -= 2) {
        const std::optional<TypeLetter> letter = typeLetterOf(words[i]);
        if (!letter) return raiseError(ErrorKind::DllBadType, kNil);
        Argument argument;
        if (prepareArgument(*letter, words[i + 1], argument))
            arguments.push_back(std::move(argument));
    }
    // Checked before the call, so that a result that cannot be converted costs no call.
    const std::optional<TypeLetter> result = typeLetterOf(words[0]);
    if (!result) return raiseError(ErrorKind::DllBadOutputType, kNil);

    std::vector<ffi_type*> types;
    std::vector<void*> values;
    for (Argument& argument : arguments) {
        types.push_back(argument.type);
        values.push_back(valueAddress(argument));
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(types.size()), resultType(*result),
                     types.data()) != FFI_OK)
        return raiseError(ErrorKind::DllBadType, kNil);
    alignas(double) unsigned char
        returned[sizeof(ffi_arg) > sizeof(double) ? sizeof(ffi_arg) : sizeof(double)]{};
    ffi_call(&cif, FFI_FN(function), returned, values.data());

    const std::string text = resultText(*result, returned);
    if (text.empty()) return gUnbound;
    return parseText(text.data(), text.size(), false, PlainString);
}

} // namespace

void registerLibraryCallPrimitives() {
    bindPrimitive("dllload", primDllload);
    bindPrimitive("dllfree", primDllfree);
    bindPrimitive("dllcall", primDllcall);
}

} // namespace kestrel::devices
