#include "ui/help_window.h"

#include "core/texts.h"
#include "ui/help_index.h"
#include "ui/qt_text.h"

#include <QPointer>
#include <QUrl>

namespace kestrel {

namespace {

QPointer<HelpWindow> gWindow;

} // namespace

HelpWindow::HelpWindow(QWidget* owner) : QTextBrowser(owner) {
    setObjectName("help");
    setWindowFlags(Qt::Window);
    setWindowTitle(qtText(localise("Help")));
    setOpenExternalLinks(true);
    resize(720, 600);
}

HelpWindow* HelpWindow::current() {
    return gWindow;
}

bool HelpWindow::showPage(QWidget* owner, const std::filesystem::path& page) {
    std::error_code error;
    if (!std::filesystem::exists(page, error)) return false;
    if (!gWindow) gWindow = new HelpWindow(owner);
    gWindow->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    gWindow->show();
    gWindow->raise();
    gWindow->activateWindow();
    return true;
}

bool HelpWindow::showKeyword(QWidget* owner, const QString& keyword) {
    const HelpIndex index = HelpIndex::load(helpFolderOfProgram());
    return showPage(owner, keyword.isEmpty() ? index.indexPage() : index.pageFor(keyword));
}

bool HelpWindow::showTutorial(QWidget* owner) {
    return showPage(owner, HelpIndex::load(helpFolderOfProgram()).tutorialPage());
}

} // namespace kestrel
