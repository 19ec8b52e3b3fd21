// The pseudo-localised program's table: no pairs, every text is derived from
// its English key, so untranslated or hard-coded texts stand out on screen.
#include "resources/build_texts.h"

namespace kestrel {

const BuildTexts& buildTexts() {
    static const BuildTexts texts{9999, CodePage::Western1252, true, nullptr, 0};
    return texts;
}

} // namespace kestrel
