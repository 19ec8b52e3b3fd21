// Russian texts of the windows area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

RussianTextSection russianWindowsTexts() {
    static const std::vector<TextPair> texts = {};
    return {texts.data(), texts.size()};
}

} // namespace kestrel
