/*
 * Lets the user type the body of a procedure under its read-only title line and hands it back as
 * text closed by the end word. The button accepts the dialog, after which the caller reads
 * bodyText.
 */
#include "ui/mini_editor.h"

#include "core/texts.h"
#include "ui/popup_text_edit.h"
#include "ui/qt_text.h"
#include "ui/stored_font.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrel {

namespace {

// Where the language has no alias for the word, the plain "end" serves.
QString localisedEnd() {
    const std::string* alias = localisedAlias("end");
    return qtText(alias ? *alias : std::string("end"));
}

} // namespace

MiniEditor::MiniEditor(QWidget* owner, const QString& titleLine, const QString& offered)
    : QDialog(owner), title_(new QLineEdit(titleLine)), body_(new PopupTextEdit),
      end_(new QPushButton(localisedEnd())) {
    setObjectName("miniEditor");
    setWindowTitle(titleLine);
    setMinimumSize(100, 200);
    title_->setObjectName("titleLine");
    title_->setReadOnly(true);
    body_->setObjectName("body");
    body_->setFrameShadow(QFrame::Sunken);
    body_->setLineWrapMode(QPlainTextEdit::NoWrap);
    body_->setFont(storedFont("CommanderFont"));
    body_->setPlainText(offered);
    body_->moveCursor(QTextCursor::End);
    end_->setObjectName("end");
    // With both flags off, Enter in the title field cannot press the button and accept an
    // unfinished body.
    end_->setDefault(false);
    end_->setAutoDefault(false);
    connect(end_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kGap);
    layout->addWidget(title_);
    layout->addWidget(body_, 1);
    layout->addWidget(end_, 0, Qt::AlignLeft);

    // Serves when the focus is on the button: Select All still marks the body.
    auto* selectAll = new QShortcut(QKeySequence::SelectAll, this);
    connect(selectAll, &QShortcut::activated, body_, &QPlainTextEdit::selectAll);
    setFocusProxy(body_);
    // Room for a procedure of a dozen lines without resizing the box first.
    const QFontMetrics metrics(body_->font());
    // An average character 8 pixels wide gives a width of 512; the minimum size takes over for
    // very small fonts.
    resize(std::max(minimumWidth(), metrics.averageCharWidth() * 64),
           std::max(minimumHeight(), metrics.lineSpacing() * 18));
}

void MiniEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    body_->setFocus(Qt::ActiveWindowFocusReason);
}

// A body of two lines, a and b, gives "a\nb\nend"; an empty body gives an empty line and then the
// end word.
QString MiniEditor::bodyText() const {
    QString text = body_->toPlainText();
    text.replace("\r\n", "\n");
    return text + "\n" + localisedEnd();
}

} // namespace kestrel
