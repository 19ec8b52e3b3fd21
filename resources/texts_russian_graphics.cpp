// Russian texts of the graphics area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

RussianTextSection russianGraphicsTexts() {
    // The rows are static because the returned section only points at them; a plain local vector
    // would be destroyed on return and leave the caller with a dangling pointer.
    static const std::vector<TextPair> texts = {
        {"PolyStart Error", "Ошибка начала многоугольника"},
        {"PolyEnd Error", "Ошибка конца многоугольника"},
        {"You already have a Polygon started", "Многоугольник уже начат"},
        {"You have not started a Polygon", "Многоугольник не начат"},
        {"You must have at least 3 vectors to define a polygon",
         "Для многоугольника нужно не меньше 3 векторов"},
    };
    // The count follows the list, so a new row needs no other edit.
    return {texts.data(), texts.size()};
}

} // namespace kestrel
