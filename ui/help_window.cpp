/*
 * Shows help pages in one shared window and finds them through a keyword index. The static entry
 * points get the window from windowOf(), choose a page, and bring the window forward only once
 * there is something to show. Inside the window the buttons, the keyword list and the search line
 * all end in showPage(), the keywords by way of showTopic() and the index. showPage() itself only
 * loads the page, so a caller from outside must also raise the window.
 */
#include "ui/help_window.h"

#include "core/texts.h"
#include "ui/qt_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kestrel {

namespace {

QPointer<HelpWindow> gWindow;

// The window of the run, made over the program's pages the first time.
HelpWindow* windowOf(QWidget* owner) {
    // The QPointer becomes null when the window is destroyed, for instance along with its owner,
    // and the next call then makes a new one. The owner passed in counts only when a window is
    // made.
    if (!gWindow) gWindow = new HelpWindow(HelpIndex::load(helpFolderOfProgram()), owner);
    return gWindow;
}

void bringForward(HelpWindow* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

// The button has no parent yet; it gets one when the row is added to the window's layout.
QPushButton* addButton(QHBoxLayout* row, const std::string& text, const char* name) {
    auto* button = new QPushButton(qtText(text));
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

} // namespace

HelpWindow::HelpWindow(HelpIndex index, QWidget* parent)
    : QWidget(parent, Qt::Window), index_(std::move(index)), browser_(new QTextBrowser),
      search_(new QLineEdit), list_(new QListWidget) {
    setWindowTitle(qtText(localise("Help")));
    setObjectName("helpWindow");
    browser_->setObjectName("helpPage");
    search_->setObjectName("helpSearch");
    list_->setObjectName("helpKeywords");
    list_->addItems(index_.keywords());

    auto* buttons = new QHBoxLayout;
    QPushButton* back = addButton(buttons, localise("Back"), "helpBack");
    QPushButton* forward = addButton(buttons, localise("Forward"), "helpForward");
    QPushButton* contents = addButton(buttons, localise("Contents"), "helpContents");
    QPushButton* keywords = addButton(buttons, localise("Index"), "helpIndex");
    // Nothing has been visited yet; from here on the browser's signals switch the two buttons.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(contents, &QPushButton::clicked, this, [this] { showPage(index_.contentsPage()); });
    connect(keywords, &QPushButton::clicked, this, [this] { showPage(index_.indexPage()); });
    connect(search_, &QLineEdit::textChanged, this, &HelpWindow::narrowIndex);
    connect(search_, &QLineEdit::returnPressed, this, &HelpWindow::openChosenKeyword);
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showTopic(item->text()); });

    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(search_);
    sideLayout->addWidget(list_);
    auto* splitter = new QSplitter;
    splitter->addWidget(side);
    splitter->addWidget(browser_);
    // The browser, at index 1, takes the extra width when the window grows, as the side panel
    // keeps the default factor of 0.
    splitter->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter);
    resize(900, 700);
    showPage(index_.contentsPage());
}

bool HelpWindow::showKeyword(QWidget* owner, const QString& keyword) {
    HelpWindow* window = windowOf(owner);
    // An empty index means no pages: the window exists by now but stays hidden, and the caller
    // learns of it from the result.
    if (window->index().size() == 0) return false;
    window->showTopic(keyword);
    return true;
}

bool HelpWindow::showTutorial(QWidget* owner) {
    HelpWindow* window = windowOf(owner);
    if (window->index().size() == 0) return false;
    window->showPage(window->index().tutorialPage());
    bringForward(window);
    return true;
}

bool HelpWindow::showFile(QWidget* owner, const std::filesystem::path& file,
                          const QString& keyword) {
    // With an error code the checks below do not throw; a path that cannot be examined counts as
    // neither folder nor file and gives false.
    std::error_code error;
    std::filesystem::path page;
    if (std::filesystem::is_directory(file, error)) {
        // This index serves one lookup only. The window keeps its own, so the keyword list and the
        // Contents and Index buttons still lead to the program's pages.
        HelpIndex index = HelpIndex::load(file);
        if (index.size() == 0) return false;
        page = index.pageFor(keyword);
    } else if (std::filesystem::is_regular_file(file, error)) {
        page = std::filesystem::absolute(file, error);
    } else {
        return false;
    }
    HelpWindow* window = windowOf(owner);
    window->showPage(page);
    bringForward(window);
    return true;
}

HelpWindow* HelpWindow::current() {
    return gWindow;
}

void HelpWindow::showTopic(const QString& keyword) {
    showPage(index_.pageFor(keyword));
    bringForward(this);
}

void HelpWindow::showPage(const std::filesystem::path& page) {
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

// Shows only the names that start with what is typed, ignoring case, and picks the first.
void HelpWindow::narrowIndex(const QString& typed) {
    const QString start = typed.trimmed();
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        // An empty start matches every name, so clearing the line brings the whole list back. With
        // "back", "for" and "forward" listed, typing "fo" leaves the last two and picks "for".
        bool shown = item->text().startsWith(start, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    // first is null when no name matches, which leaves no current item for openChosenKeyword().
    list_->setCurrentItem(first);
}

void HelpWindow::openChosenKeyword() {
    QListWidgetItem* item = list_->currentItem();
    // Return opens the picked name even when only its beginning was typed. Without a visible pick
    // the typed text itself is looked up, and an unknown one leads to the index page.
    showTopic(item && !item->isHidden() ? item->text() : search_->text());
}

} // namespace kestrel
