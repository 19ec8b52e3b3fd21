// The keyword index of the help pages beside the program.
//
// The build makes the help of each program into help/PROGRAM/ beside it: index.html (the
// contents), keywords.html (the index of every name), a page per primitive and library
// procedure, and keywords.tsv, one "name<TAB>page" line for every name a user may look up:
// the English names, the program's second names and the library's Russian names. The help
// window and `help "word` look a keyword up here. Lookup ignores letter case, as the
// interpreter does for names; a keyword that is empty or not found leads to the index page,
// so that the user can go on from there.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace kestrel {

class HelpIndex {
  public:
    // Reads folder/keywords.tsv; a missing or unreadable file gives an empty index, whose
    // every lookup leads to the index page.
    static HelpIndex load(const std::filesystem::path& folder);

    // The page of the keyword, or the index page when there is none.
    std::filesystem::path pageFor(const QString& keyword) const;
    bool hasPage(const QString& keyword) const;

    std::filesystem::path contentsPage() const { return folder_ / "index.html"; }
    std::filesystem::path indexPage() const { return folder_ / "keywords.html"; }
    std::filesystem::path tutorialPage() const { return folder_ / "where-to-start.html"; }
    std::filesystem::path toEnglishPage() const { return folder_ / "to-english.html"; }
    std::filesystem::path fromEnglishPage() const { return folder_ / "from-english.html"; }
    qsizetype size() const { return pages_.size(); }
    // Every name as written, in the index's order (alphabetical, ignoring case).
    const QStringList& keywords() const { return keywords_; }

  private:
    std::filesystem::path folder_;
    QHash<QString, QString> pages_; // keyword in lower case -> page file name
    QStringList keywords_;
};

// The help folder of the running program: help/NAME beside it, NAME the program's file name
// without the "-desktop" of the window program (kestrel-1049-desktop reads kestrel-1049's).
std::filesystem::path helpFolderOfProgram();

} // namespace kestrel
