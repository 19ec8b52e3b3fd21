// The help window: the program's help pages (help_index.h) in a browser of their own,
// opened at a keyword's page, the contents, the index or the tutorial. One window for the
// whole run; opening it again brings it forward at the new page.
#pragma once

#include <QTextBrowser>

#include <filesystem>

namespace kestrel {

class HelpWindow final : public QTextBrowser {
  public:
    // The keyword's page (empty: the keyword index); false when the program has no help.
    static bool showKeyword(QWidget* owner, const QString& keyword);
    static bool showTutorial(QWidget* owner);
    // The window if one is open, for tests.
    static HelpWindow* current();

  private:
    explicit HelpWindow(QWidget* owner);
    static bool showPage(QWidget* owner, const std::filesystem::path& page);
};

} // namespace kestrel
