// A plain text editor for the workspace edit file: `edit`, `edall` and the Edall button
// open it on the definitions they list. Accepting writes the text back to the file and
// runs it as `load` does, so that every definition in it is made again; when a line of
// it fails, the editor stays open on the text for another try. The full editor window,
// with its menus and search, replaces this one.
#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;

namespace kestrel {

class PlainEditor final : public QDialog {
  public:
    static void open(QWidget* owner, const std::string& path, bool afterFailedLoad);
    static int openCount();

  protected:
    void accept() override;
    // Cancel, Escape and the window's close: with changes not yet accepted, asks first.
    void reject() override;
    void done(int result) override;

  private:
    PlainEditor(QWidget* owner, std::string path);

    std::string path_;
    QPlainTextEdit* text_ = nullptr;
};

} // namespace kestrel
