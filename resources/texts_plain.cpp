// The everyday English program's table: no pairs and no prefix, so every text is its
// English key as written in the sources, and no primitive has a second name.
#include "resources/build_texts.h"

namespace kestrel {

const BuildTexts& buildTexts() {
    static const BuildTexts texts{1033, CodePage::Western1252, false, nullptr, 0};
    return texts;
}

} // namespace kestrel
