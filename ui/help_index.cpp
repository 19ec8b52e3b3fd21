/*
 * Loads the keyword list into a hash for lookup and a list for display, and works out the help
 * folder of the running program. load() stores lower-case keys and the lookups lower-case the
 * keyword, so the two must keep folding alike.
 */
#include "ui/help_index.h"

#include "ui/program_options.h"

#include <QFile>
#include <QTextStream>

#include <unistd.h>

namespace kestrel {

HelpIndex HelpIndex::load(const std::filesystem::path& folder) {
    HelpIndex index;
    index.folder_ = folder;
    QFile file(QString::fromStdString((folder / "keywords.tsv").string()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return index;
    QTextStream lines(&file);
    lines.setEncoding(QStringConverter::Utf8);
    while (!lines.atEnd()) {
        QString line = lines.readLine();
        qsizetype tab = line.indexOf(u'\t');
        // Skips a line without a tab (-1), with an empty name (0) or with nothing after the tab.
        if (tab <= 0 || tab + 1 >= line.size()) continue;
        // The first page given for a name wins, as the list is written in page order.
        QString key = line.left(tab).toLower();
        if (index.pages_.contains(key)) continue;
        index.pages_.insert(key, line.mid(tab + 1));
        index.keywords_.append(line.left(tab));
    }
    return index;
}

bool HelpIndex::hasPage(const QString& keyword) const {
    return pages_.contains(keyword.trimmed().toLower());
}

std::filesystem::path HelpIndex::pageFor(const QString& keyword) const {
    // The page name is joined to the folder without checking that the file exists.
    auto found = pages_.constFind(keyword.trimmed().toLower());
    if (found == pages_.constEnd()) return indexPage();
    return folder_ / found.value().toStdString();
}

std::filesystem::path helpFolderOfProgram() {
    char buffer[4096];
    // readlink() adds no terminating zero, so the string is built from length; on failure (-1) the
    // name stays "kestrel".
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string name = "kestrel";
    if (length > 0) name = std::filesystem::path(std::string(buffer, size_t(length))).filename();
    // The window program beside each program shows that program's help.
    if (name.ends_with("-desktop")) name.erase(name.size() - std::string_view("-desktop").size());
    return programDirectory() / "help" / name;
}

} // namespace kestrel
