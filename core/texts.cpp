/*
 * Keeps the table from English keys to the build's texts and answers lookups from it.
 * Initialisation sets the code page, then converts and stores the pairs; a lookup tries these
 * first and otherwise answers the key itself. A lookup may insert, and nothing here locks.
 */
#include "core/texts.h"

#include "resources/build_texts.h"

#include <unordered_map>

namespace kestrel {

namespace {

struct TextTable {
    std::unordered_map<std::string, std::string> localised;
    std::unordered_map<std::string, std::string> fallback; // keys without a translation
};

TextTable& table() {
    static TextTable t;
    return t;
}

} // namespace

void initTexts() {
    const BuildTexts& texts = buildTexts();
    setCodePage(texts.codePage);
    TextTable& t = table();
    // Destroys the stored strings, so pointers handed out earlier end here.
    t.localised.clear();
    for (std::size_t i = 0; i < texts.count; ++i)
        t.localised.emplace(fromUtf8(texts.pairs[i].english), fromUtf8(texts.pairs[i].localised));
}

const std::string* localisedAlias(std::string_view english) {
    TextTable& t = table();
    std::string key(english);
    if (buildTexts().pseudo) {
        auto it = t.localised.find(key);
        if (it == t.localised.end()) it = t.localised.emplace(key, "pseudo." + key).first;
        return &it->second;
    }
    auto it = t.localised.find(key);
    return it == t.localised.end() ? nullptr : &it->second;
}

const std::string& localise(std::string_view english) {
    if (const std::string* text = localisedAlias(english)) return *text;
    TextTable& t = table();
    std::string key(english);
    auto it = t.fallback.find(key);
    // The key is stored because the caller gets a reference; map nodes keep their address when the
    // table grows.
    if (it == t.fallback.end()) it = t.fallback.emplace(key, key).first;
    return it->second;
}

int buildLocale() {
    return buildTexts().locale;
}

} // namespace kestrel
