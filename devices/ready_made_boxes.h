// The ready-made boxes: `messagebox`, `questionbox`, `yesnobox`, `selectbox` and the file
// dialogs `dialogfileopen` and `dialogfilesave`; and the wait cursor.
//
// The primitives read their inputs and settle Cancel here; a presenter shows the box
// and brings the answer. The desktop program installs one of modal dialogs
// (dialog_boxes.h). Without it (console mode) a box shows its caption and text as every
// message box there does (on standard error) and takes its answer from the next console
// line: `messagebox` any line but "cancel", `yesnobox` yes or no (or the build's own
// words for them), `questionbox` the line, `selectbox` the chosen item's text or number,
// the file dialogs a path. An answer that fits nothing asks again; the end of input
// answers Cancel.
//
// Cancel stops the running program with "Stopping..." for the four boxes; the file
// dialogs answer Cancel with the empty list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::devices {

class BoxPresenter {
  public:
    virtual ~BoxPresenter() = default;
    // false: Cancel.
    virtual bool message(std::string_view caption, std::string_view text) = 0;
    // The answer's text; nullopt: Cancel.
    virtual std::optional<std::string> question(std::string_view caption,
                                                std::string_view prompt) = 0;
    // Yes or No; nullopt: Cancel.
    virtual std::optional<bool> yesOrNo(std::string_view caption, std::string_view question) = 0;
    // The chosen choice's number from 1; 0: Cancel.
    virtual int select(std::string_view caption, const std::vector<std::string>& choices) = 0;
    // The chosen path; empty: Cancel.
    virtual std::string file(bool saving, std::string_view initial) = 0;
};

// Null puts the console's presenter back.
void setBoxPresenter(BoxPresenter* presenter);

void registerReadyMadeBoxPrimitives();

} // namespace kestrel::devices
