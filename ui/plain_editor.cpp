/*
 * Edits one file in a modeless dialog that deletes itself when closed. The constructor loads the
 * file; OK writes it back and has it reloaded, and closes the editor only if both steps succeed.
 * Accepted and cancelled editors both end in done, which keeps the count of open editors right.
 */
#include "ui/plain_editor.h"

#include "core/texts.h"
#include "prims/workspace.h"
#include "ui/logo_highlighter.h"
#include "ui/qt_text.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrel {

namespace {

// Raised at the end of the constructor and lowered in done.
int gOpenEditors = 0;

} // namespace

PlainEditor::PlainEditor(QWidget* owner, std::string path)
    : QDialog(owner), path_(std::move(path)) {
    setObjectName("editor");
    setWindowTitle(qtText(localise("Editor")));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("editorText");
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    new LogoHighlighter(text_->document());
    connect(text_, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { LogoHighlighter::showMatchingBracket(text_); });
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    QFile file(QString::fromStdString(path_));
    // Setting the text leaves the document unmodified, so closing straight after loading asks
    // nothing. A file that cannot be opened leaves the field empty.
    if (file.open(QIODevice::ReadOnly)) text_->setPlainText(QString::fromUtf8(file.readAll()));
    resize(600, 450);
    ++gOpenEditors;
}

void PlainEditor::open(QWidget* owner, const std::string& path, bool) {
    auto* editor = new PlainEditor(owner, path);
    editor->show();
    editor->activateWindow();
}

int PlainEditor::openCount() {
    return gOpenEditors;
}

void PlainEditor::accept() {
    const QByteArray bytes = text_->toPlainText().toUtf8();
    // Written first, because the reload works from the file and not from this widget. If writing
    // fails, nothing is reloaded and the editor keeps the text.
    if (!replaceFileContents(path_,
                             std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        QMessageBox::warning(this, qtText(localise("Error")),
                             qtText(localise("Could not create editor file")));
        return;
    }
    bool failed = false;
    reloadEditorFile(&failed);
    if (failed) return; // the error is in the commander; the text stays for another try
    QDialog::accept();
}

void PlainEditor::reject() {
    if (text_->document()->isModified()) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, qtText(localise("Editor")),
            qtText(localise("The text has changed. Close the editor and lose the changes?")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Anything but Yes keeps the editor open; No is the default button, so a stray Enter loses
        // nothing.
        if (answer != QMessageBox::Yes) return;
    }
    QDialog::reject();
}

void PlainEditor::done(int result) {
    // Must come before QDialog::done, which hides the window. The visibility test keeps a second
    // call from lowering the count twice.
    if (isVisible()) --gOpenEditors;
    QDialog::done(result);
}

} // namespace kestrel
