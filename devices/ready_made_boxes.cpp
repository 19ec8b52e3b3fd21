/*
 * Implements the message, question, yes/no, selection and file boxes as primitives over a
 * replaceable presenter, plus the wait cursor. A primitive turns its inputs into text, gives up if
 * that raised an error, calls gPresenter, and turns the answer into a Logo value or a stop. The
 * built-in console presenter does all its work through ask, which shows the box and reads one
 * trimmed line. gPresenter and the wait cursor flag are the state kept between calls.
 */
#include "devices/ready_made_boxes.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/front_end.h"
#include "prims/readers.h"

namespace kestrel::devices {

namespace {

// Applied as a byte count, both to the answer of questionbox and to each choice of selectbox.
constexpr std::size_t kLongestText = 255;

// ---- the console's presenter ----------------------------------------------------------

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    // Trailing blanks go first, so a line of blanks only is already empty when the leading ones
    // are counted.
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because the comparison reads a.size() characters from both
    // views, which need not end in a NUL.
    return a.size() == b.size() && compareIgnoringCase(a.data(), b.data(), a.size()) == 0;
}

bool isCancelWord(std::string_view answer) {
    return sameIgnoringCase(answer, "cancel") || sameIgnoringCase(answer, localise("Cancel"));
}

// The number of an item or its text (exactly, then with letter case ignored); 0: neither.
int chosenItem(std::string_view answer, const std::vector<std::string>& choices) {
    // Exact matches are tried over the whole list before case is ignored, so with the choices "A"
    // and "a" the answer "a" gives 2. Text also goes before numbers: with "2" and "1" as choices,
    // the answer "2" gives 1.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (answer == choices[i]) return static_cast<int>(i + 1);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (sameIgnoringCase(answer, choices[i])) return static_cast<int>(i + 1);
    std::size_t digits = 0;
    int number = 0;
    // Nine digits at most keep the number within an int. A longer run, or a tail as in "2x",
    // leaves digits short of the answer's size and gives 0.
    while (digits < answer.size() && digits < 9 && answer[digits] >= '0' && answer[digits] <= '9')
        number = number * 10 + (answer[digits++] - '0');
    if (digits == 0 || digits != answer.size()) return 0;
    return number >= 1 && static_cast<std::size_t>(number) <= choices.size() ? number : 0;
}

// The choices "red" and "green" become "1 red, 2 green".
std::string numberedChoices(const std::vector<std::string>& choices) {
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(i + 1) + " " + choices[i];
    }
    return text;
}

class ConsolePresenter final : public BoxPresenter {
  public:
    bool message(std::string_view caption, std::string_view text) override {
        std::optional<std::string> answer = ask(caption, text);
        // An empty line accepts the box; only a cancel word or the end of input refuses it.
        return answer && !isCancelWord(*answer);
    }

    std::optional<std::string> question(std::string_view caption,
                                        std::string_view prompt) override {
        // The word "cancel" is an ordinary answer here, since the question is open; only the end
        // of input cancels.
        return ask(caption, prompt);
    }

    std::optional<bool> yesOrNo(std::string_view caption, std::string_view question) override {
        for (;;) {
            std::optional<std::string> answer = ask(caption, question);
            if (!answer || isCancelWord(*answer)) return std::nullopt;
            if (sameIgnoringCase(*answer, "yes") || sameIgnoringCase(*answer, localise("Yes")))
                return true;
            if (sameIgnoringCase(*answer, "no") || sameIgnoringCase(*answer, localise("No")))
                return false;
        }
    }

    int select(std::string_view caption, const std::vector<std::string>& choices) override {
        const std::string shown = numberedChoices(choices);
        for (;;) {
            std::optional<std::string> answer = ask(caption, shown);
            // Cancel words are tested before the choices, so an item that reads "cancel" has to be
            // picked by its number.
            if (!answer || isCancelWord(*answer)) return 0;
            if (const int chosen = chosenItem(*answer, choices)) return chosen;
        }
    }

    std::string file(bool saving, std::string_view initial) override {
        // The suggested path is only shown. An empty line does not accept it but gives an empty
        // path, which means Cancel.
        std::optional<std::string> answer = ask(localise(saving ? "Save As" : "Open"), initial);
        return answer ? *answer : std::string();
    }

  private:
    // Shows the box on the console and reads the answer; nullopt at the end of input.
    static std::optional<std::string> ask(std::string_view caption, std::string_view text) {
        host().showMessageBox(caption, text);
        std::string line;
        // The text is passed again as the prompt of the read. An empty line is still an answer,
        // distinct from the nullopt at the end of input.
        if (!host().readConsoleLine(ConsoleMode::Input, text, line)) return std::nullopt;
        return trimmed(std::move(line));
    }
};

ConsolePresenter gConsolePresenter;
// Never null, so the primitives call it without a test. An installed presenter is not owned and
// must stay alive until it is replaced.
BoxPresenter* gPresenter = &gConsolePresenter;

// ---- the primitives -------------------------------------------------------------------

NodeRef cancelled() {
    return raiseError(ErrorKind::Stopping, kNil);
}

// Caption and text, the two inputs every box but selectbox takes.
bool readTwoTexts(NodeRef inputs, std::string& first, std::string& second) {
    first = formatToText(inputAt(inputs, 0));
    second = formatToText(inputAt(inputs, 1));
    // Forming either text can raise an error; a false result tells the caller to return without
    // showing a box.
    return !throwingNow();
}

NodeRef primMessagebox(NodeRef inputs) {
    std::string caption, text;
    if (!readTwoTexts(inputs, caption, text)) return gUnbound;
    return gPresenter->message(caption, text) ? gUnbound : cancelled();
}

NodeRef primQuestionbox(NodeRef inputs) {
    std::string caption, prompt;
    if (!readTwoTexts(inputs, caption, prompt)) return gUnbound;
    std::optional<std::string> answer = gPresenter->question(caption, prompt);
    if (!answer) return cancelled();
    // Cut before parsing, so an answer of 300 bytes is parsed from its first 255 only.
    if (answer->size() > kLongestText) answer->resize(kLongestText);
    return parseText(answer->data(), answer->size(), false, PlainString);
}

NodeRef primYesnobox(NodeRef inputs) {
    std::string caption, question;
    if (!readTwoTexts(inputs, caption, question)) return gUnbound;
    std::optional<bool> said = gPresenter->yesOrNo(caption, question);
    return said ? truthWord(*said) : cancelled();
}

NodeRef primSelectbox(NodeRef inputs) {
    const std::string caption = formatToText(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    NodeRef list = readList(inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    // Each choice shows as its printed form, cut to a line of the box.
    std::vector<std::string> choices;
    for (NodeRef cell = list; cell != kNil; cell = rest(cell)) {
        choices.push_back(formatToText(first(cell)));
        // The console presenter compares answers with these shortened texts, so a long item is
        // matched by its first 255 bytes or by its number.
        if (choices.back().size() > kLongestText) choices.back().resize(kLongestText);
    }
    const int chosen = gPresenter->select(caption, choices);
    return chosen == 0 ? cancelled() : makeInteger(chosen);
}

NodeRef askForFile(NodeRef inputs, bool saving) {
    const std::string initial = formatToText(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    const std::string path = gPresenter->file(saving, initial);
    // Cancel is a normal result here and does not stop the program, unlike in the boxes above.
    return path.empty() ? kNil : makeString(path);
}

NodeRef primDialogfileopen(NodeRef inputs) {
    return askForFile(inputs, false);
}

NodeRef primDialogfilesave(NodeRef inputs) {
    return askForFile(inputs, true);
}

// The program's wait cursor is on or off, however often it is asked for; the front end
// shows it (without one there is no cursor).
bool gWaitCursorShown = false;

void showWaitCursor(bool shown) {
    // The state is a flag and not a count: after two setcursorwait calls one setcursornowait turns
    // the cursor off. The flag changes even when there is no front end to tell.
    if (shown == gWaitCursorShown) return;
    gWaitCursorShown = shown;
    if (WorkspaceFrontEnd* frontEnd = workspaceFrontEnd()) frontEnd->showWaitCursor(shown);
}

NodeRef primSetcursorwait(NodeRef) {
    showWaitCursor(true);
    return gUnbound;
}

NodeRef primSetcursornowait(NodeRef) {
    showWaitCursor(false);
    return gUnbound;
}

} // namespace

void setBoxPresenter(BoxPresenter* presenter) {
    gPresenter = presenter ? presenter : &gConsolePresenter;
}

void registerReadyMadeBoxPrimitives() {
    bindPrimitive("messagebox", primMessagebox);
    bindPrimitive("questionbox", primQuestionbox);
    bindPrimitive("yesnobox", primYesnobox);
    bindPrimitive("selectbox", primSelectbox);
    bindPrimitive("dialogfileopen", primDialogfileopen);
    bindPrimitive("dialogfilesave", primDialogfilesave);
    bindPrimitive("setcursorwait", primSetcursorwait);
    bindPrimitive("setcursornowait", primSetcursornowait);
}

} // namespace kestrel::devices
