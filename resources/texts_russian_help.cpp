// Russian texts of the help area; see texts_russian_sections.h. The help pages take
// their headings from here too (help/tools/build_help.py asks the program for them).
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

// Returns the help rows. Many keys are single common words such as "Index" or "Back", so look
// through the other areas before adding one: the joined table may hold a key once only. Singular
// and plural are separate keys, as with "Example" and "Examples" or "Other name" and "Other
// names".
RussianTextSection russianHelpTexts() {
    // Static, so that the pointer in the returned section stays valid after the function ends.
    static const std::vector<TextPair> texts = {
        {"Help", "Справка"},
        {"Contents", "Содержание"},
        {"Index", "Указатель"},
        {"Inputs", "Входы"},
        {"Outputs", "Результат"},
        {"What it does", "Что делает"},
        {"Errors", "Ошибки"},
        {"Other names", "Другие имена"},
        {"Example", "Пример"},
        {"Examples", "Примеры"},
        {"Prints", "Напечатает"},
        {"See also", "См. также"},
        {"Where to Start", "С чего начать"},
        {"To English", "С русского на английский"},
        {"From English", "С английского на русский"},
        {"English", "Английский"},
        {"Russian", "Русский"},
        {"Library procedure", "Библиотечная процедура"},
        {"Primitive", "Примитив"},
        {"No inputs.", "Входов нет."},
        {"Nothing.", "Ничего."},
        {"Needs a device", "Нужно устройство"},
        {"Release Notes", "Сведения о выпуске"},
        {"Primitives and library procedures", "Примитивы и библиотечные процедуры"},
        {"Built-in words", "Встроенные слова"},
        {"Colour names", "Названия цветов"},
        {"Other name", "Другое имя"},
        {"Back", "Назад"},
        {"Forward", "Вперёд"},
    };
    // Points at the rows without copying them.
    return {texts.data(), texts.size()};
}

} // namespace kestrel
