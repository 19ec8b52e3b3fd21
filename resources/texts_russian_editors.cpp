// Russian texts of the editors area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

RussianTextSection russianEditorsTexts() {
    static const std::vector<TextPair> texts = {
        {"The settings file %s cannot be read; the defaults are used.",
         "Файл настроек %s не читается; взяты значения по умолчанию."},
        {"The settings file %s cannot be written; the settings are not kept.",
         "В файл настроек %s нельзя записать; настройки не сохранены."},
    };
    return {texts.data(), texts.size()};
}

} // namespace kestrel
