// Russian texts of the desktop area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

// Hands out a block of English-to-Russian pairs for menus, file dialogs, exit questions, commander
// buttons and the text context menu. The first call builds the block, and later calls return a
// view of that same one, so asking again costs almost nothing. A caller gets a pointer and a
// count, not a copy, and has nothing to free. The pairs are grouped by where they appear on screen
// and are not sorted by key, so a binary search over them as they stand would miss entries.
RussianTextSection russianDesktopTexts() {
    // The left string has to match the English text byte for byte, with its ampersand, tab, line
    // breaks, dots and trailing spaces: "&Load..." and "&Load...\t(merge into workspace)" are two
    // separate keys. In the right string the ampersand may sit on another letter, as "E&xit"
    // becomes "В&ыход", because it marks the keyboard letter of the Russian caption. The bars and
    // patterns such as *.lgo in the file filters are syntax, so just the descriptions between them
    // are translated. Neighbouring literals without a comma join into one string; losing the comma
    // between key and translation would leave the translation null.
    static const std::vector<TextPair> texts = {
        // the main frame's menus
        {"&File", "&Файл"},
        {"&New\t(erase workspace)", "&Новый\t(стереть рабочую область)"},
        {"&Load...\t(merge into workspace)", "&Загрузить...\t(добавить в рабочую область)"},
        {"&Open...\t(replace workspace)", "&Открыть...\t(заменить рабочую область)"},
        {"&Save", "&Сохранить"},
        {"Save &As...", "Сохранить &как..."},
        {"&Edit...", "&Редактировать..."},
        {"E&rase...", "&Удалить..."},
        {"E&xit", "В&ыход"},
        {"&Bitmap", "&Рисунок"},
        {"&New", "&Новый"},
        {"&Load...", "&Загрузить..."},
        {"&Print...", "&Печать..."},
        {"P&rinter Setup...", "&Настройка принтера..."},
        {"A&ctive Area...", "&Активная область..."},
        {"&Set", "&Настройка"},
        {"Pen Si&ze...", "&Толщина пера..."},
        {"&Label Font...", "&Шрифт надписей..."},
        {"&Commander Font...", "Шрифт &командира..."},
        {"&Pen Color...", "&Цвет пера..."},
        {"F&lood Color...", "Цвет &заливки..."},
        {"&Screen Color...", "Цвет &экрана..."},
        {"&Zoom", "&Масштаб"},
        {"&In", "&Крупнее"},
        {"&Out", "&Мельче"},
        {"&Normal", "&Обычный"},
        {"&Help", "&Справка"},
        {"&Index", "&Указатель"},
        {"LANGUAGE to English", "С русского на английский"},
        {"English to LANGUAGE", "С английского на русский"},
        {"&Tutorial", "&Учебник"},
        {"&Demo", "&Демонстрация"},
        {"&Examples", "&Примеры"},
        {"&Release Notes", "&Сведения о выпуске"},
        {"&About Kestrel...", "&О программе Kestrel..."},
        {"About Kestrel", "О программе Kestrel"},
        {"About This &Build...", "Об этой &сборке..."},
        {"About This Build", "Об этой сборке"},
        {"Kestrel Logo\nAn interactive Logo environment for learners and teachers.",
         "Kestrel Logo\nСреда программирования на Лого для учеников и учителей."},
        {"The texts of this program come from its own text table; every primitive also works "
         "under its English name.",
         "Тексты этой программы взяты из её собственной таблицы текстов; каждый примитив "
         "работает и под своим английским именем."},
        {"No help pages were found beside the program.",
         "Рядом с программой не найдены страницы справки."},
        // windows and files
        {"Commander", "Командир"},
        {"Editor", "Редактор"},
        {"Logo Files (*.lgo)|*.lgo|All Files (*.*)|*.*|",
         "Файлы Лого (*.lgo)|*.lgo|Все файлы (*.*)|*.*|"},
        {"Bitmap Files (*.bmp)|*.bmp|GIF Files (*.gif)|*.gif|All Files (*.*)|*.*|",
         "Рисунки BMP (*.bmp)|*.bmp|Рисунки GIF (*.gif)|*.gif|Все файлы (*.*)|*.*|"},
        // the questions of the frame
        {"You have not saved to disk", "Вы не сохранили работу на диск"},
        {"Executing a new will erase all definitions.\n\nContinue with New?",
         "Новая рабочая область сотрёт все определения.\n\nПродолжить?"},
        {"The file being loaded will be merged into your workspace\nand may overwrite your "
         "unsaved changes.\n\nContinue with Load?",
         "Загружаемый файл будет добавлен в рабочую область\nи может заменить несохранённые "
         "изменения.\n\nПродолжить загрузку?"},
        {"This will erase all of your unsaved changes.\n\nContinue with Open?",
         "Все несохранённые изменения будут стёрты.\n\nПродолжить открытие?"},
        {"An Edit session is running", "Идёт редактирование"},
        {"Changes in this edit session may be lost.\n\nDo you really want to exit Kestrel?",
         "Изменения в редакторе могут быть потеряны.\n\nВы действительно хотите выйти из "
         "Kestrel?"},
        {"Kestrel is not Halted", "Kestrel не остановлен"},
        {"Kestrel does not like exiting while not halted.\n\nDo you really want to Halt Kestrel?",
         "Kestrel не любит выходить, пока программа не остановлена.\n\nОстановить программу?"},
        {"Kestrel does not like exiting while not halted.\n\nDo you really want to exit Kestrel?",
         "Kestrel не любит выходить, пока программа не остановлена.\n\nВы действительно хотите "
         "выйти из Kestrel?"},
        {"There are unsaved changes in the workspace.  If you exit without saving, these changes "
         "will be lost.  ",
         "В рабочей области есть несохранённые изменения.  Если выйти без сохранения, они "
         "будут потеряны.  "},
        {"Would you like to save your changes before exiting?",
         "Сохранить изменения перед выходом?"},
        {"&Save and Exit", "&Сохранить и выйти"},
        {"&Don't Save", "&Не сохранять"},
        {"&Cancel", "&Отмена"},
        // the commander
        {"Halt", "Стоп"},
        {"Trace", "Трасса"},
        {"NoTrace", "БезТрассы"},
        {"Pause", "Пауза"},
        {"Status", "Состояние"},
        {"NoStatus", "БезСостояния"},
        {"Step", "Шаг"},
        {"UnStep", "БезШага"},
        {"Reset", "Сброс"},
        {"Execute", "Выполнить"},
        {"Edall", "ПравитьВсё"},
        {"Copy", "Копировать"},
        {"Select All", "Выделить всё"},
        {"Topic Search", "Поиск в справке"},
        {"Turtle speed", "Скорость черепахи"},
        // the context menu of every text area
        {"Undo", "Отменить"},
        {"Cut", "Вырезать"},
        {"Paste", "Вставить"},
        {"Delete", "Удалить"},
        {"Full speed", "Полная скорость"},
        {"Fast", "Быстро"},
        {"Slow", "Медленно"},
        {"One segment at a time", "По одному отрезку"},
    };
    // The pointer leads into the vector's own storage, which is why the vector is static: a plain
    // local would be destroyed on return and leave the caller with a dangling pointer. Being
    // const, it can't grow and move its elements, so the view holds until static objects are
    // destroyed at program exit. The pairs themselves hold pointers to string literals, which last
    // for the whole run. Taking the count from size() means a pair can be added or removed above
    // without a number to update elsewhere.
    return {texts.data(), texts.size()};
}

} // namespace kestrel
