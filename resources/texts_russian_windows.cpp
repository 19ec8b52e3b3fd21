// Russian texts of the windows area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

// Returns the windows rows. "OK" here and "&OK" in the editors rows do not clash, because the
// ampersand is part of the key.
RussianTextSection russianWindowsTexts() {
    // Filled once, on the first call, and static because the section refers to these rows instead
    // of holding a copy.
    static const std::vector<TextPair> texts = {
        // the kinds debugwindows shows
        {"Window", "Окно"},
        {"Static", "Надпись"},
        {"ListBox", "Список"},
        {"ComboBox", "Комбосписок"},
        {"Button", "Кнопка"},
        {"ScrollBar", "Полоса"},
        {"GroupBox", "Группа"},
        {"RadioButton", "Переключатель"},
        {"CheckBox", "Флажок"},
        {"Dialog", "Диалог"},
        // errors of the window primitives
        {"Windows", "Окна"},
        {"Logo-built windows and controls need the desktop program",
         "Окнам и элементам управления Лого нужна оконная программа"},
        {"There is no screen window to hold the control",
         "Нет экранного окна, в котором можно разместить элемент"},
        // the ready-made boxes
        {"OK", "ОК"},
        {"Cancel", "Отмена"},
        {"Yes", "Да"},
        {"No", "Нет"},
        {"Open", "Открыть"},
        {"Save As", "Сохранить как"},
        {"All Files", "Все файлы"},
    };
    // A caller reads exactly size() rows from this pointer; no end marker follows them.
    return {texts.data(), texts.size()};
}

} // namespace kestrel
