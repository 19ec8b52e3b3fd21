// Russian texts of the pictures area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

// Returns the pictures rows. Directives stay as in the English text, such as %s for the font name
// and %d for the turtle number, and so does the line break that ends the font message.
RussianTextSection russianPicturesTexts() {
    // Static storage keeps the rows alive behind the returned pointer. A key and its translation
    // may be equal, as for "Kestrel"; the row is still needed for the key to be found in the
    // table.
    static const std::vector<TextPair> texts = {
        {"Nothing to Paste", "Нечего вставлять"},
        {"BitMap Index out of range", "Номер картинки вне диапазона"},
        {"BitMap at Index must be initialized with a bitmap",
         "Картинка с этим номером должна сначала получить изображение"},
        {"Cut failed, Possibly not enough Memory", "Вырезать не удалось, возможно, мало памяти"},
        {"Fit failed, Possibly not enough Memory", "Растянуть не удалось, возможно, мало памяти"},
        {"Turtle %d has no picture, will Halt", "У черепахи %d нет картинки, остановка"},
        {"Sorry, no font named %s was found.  Choose one of the following:\n",
         "Шрифт %s не найден.  Выберите один из этих:\n"},
        {"Online help is unavailable.", "Справка недоступна."},
        {"Online help is unavailable because hhctrl.ocx could not be loaded.",
         "Справка недоступна, так как не удалось загрузить hhctrl.ocx."},
        {"Labels are unavailable: the text module could not be loaded.",
         "Надписи недоступны: не удалось загрузить модуль текста."},
        // The program's name stays as it is in the Russian build.
        {"Kestrel", "Kestrel"},
        {"Bramble Screen", "Экран Bramble"},
        {"Kestrel Screen", "Экран Kestrel"},
    };
    // Pointer and size come from the same const vector, so they cannot disagree.
    return {texts.data(), texts.size()};
}

} // namespace kestrel
