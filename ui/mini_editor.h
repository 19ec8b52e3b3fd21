// The small dialog that takes the rest of a procedure definition typed at the commander.
//
// Its caption and the one-line field at the top show the title line; the body is typed
// below, in the commander's font, and the button that accepts it reads `end`. The body
// handed back (bodyText) is what the line reader would have had typed: every line ended
// by a line feed (a carriage return before one is dropped), then the localised `end`.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kestrel {

class PopupTextEdit;

class MiniEditor final : public QDialog {
  public:
    static constexpr int kMargin = 4;
    static constexpr int kGap = 8;

    // offered: a body to start from (one that made no definition before), caret at its end.
    MiniEditor(QWidget* owner, const QString& titleLine, const QString& offered = {});

    QString bodyText() const;
    QLineEdit* titleField() const { return title_; }
    PopupTextEdit* body() const { return body_; }
    QPushButton* endButton() const { return end_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* title_;
    PopupTextEdit* body_;
    QPushButton* end_;
};

} // namespace kestrel
