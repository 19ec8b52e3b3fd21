// The help window: the help pages of the program (help_index.h) in a browser of their own.
//
// On the left a line to type a name in and the index of every name, narrowed to the names
// that start with what is typed; on the right the page, with back and forward through the
// pages seen and buttons for the contents and the index. `showTopic` is the one way in for
// a keyword (the Help menu, F1 on a word, `help "word`): the keyword's page, or the index
// page when the keyword is empty or has no page. One window serves the whole program; it
// is made when first needed (the static entry points below) and only hidden when closed.
#pragma once

#include "ui/help_index.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace kestrel {

class HelpWindow : public QWidget {
  public:
    explicit HelpWindow(HelpIndex index, QWidget* parent = nullptr);

    // The one window of the run over the program's own pages (helpFolderOfProgram), at the
    // keyword's page (empty or unknown: the index); false when the program has no pages.
    static bool showKeyword(QWidget* owner, const QString& keyword);
    static bool showTutorial(QWidget* owner);
    // A page or a help folder of ours (`winhelp`) in the same window; false when it is
    // neither.
    static bool showFile(QWidget* owner, const std::filesystem::path& file, const QString& keyword);
    // The window if one is open, for tests.
    static HelpWindow* current();

    void showTopic(const QString& keyword);
    void showPage(const std::filesystem::path& page);

    QTextBrowser* browser() const { return browser_; }
    QLineEdit* searchLine() const { return search_; }
    QListWidget* keywordList() const { return list_; }
    const HelpIndex& index() const { return index_; }

  private:
    void narrowIndex(const QString& typed);
    void openChosenKeyword();

    HelpIndex index_;
    QTextBrowser* browser_;
    QLineEdit* search_;
    QListWidget* list_;
};

} // namespace kestrel
