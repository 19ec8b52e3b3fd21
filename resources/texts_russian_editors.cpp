// Russian texts of the editors area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

// Returns the editors rows as a pointer and a count; russianTextSections() places this section
// last in the joined table. The whole English text is the key, down to the ampersand and the tab:
// "Save to &Workspace" and "Save to Workspace" are two rows with two translations, and so are
// "&Replace" and "&Replace...\tCtrl+H". A key must not occur again here or in another area's file,
// because the RussianTable test puts all the joined rows into one map and fails on the second use
// of a key.
RussianTextSection russianEditorsTexts() {
    // Built on the first call and kept until the program ends, since the caller gets only a
    // pointer to the rows. A translation carries over the parts that are not prose: the & before a
    // menu or button letter (it may mark a different letter), the tab with the shortcut after it,
    // line breaks, and directives such as %s, %t or %ld in the order of the English text. The
    // table test compares the order of %p, %s and %t; %ld in "%ld Nodes" has to be matched by
    // hand. The text must also fit code page 1251.
    static const std::vector<TextPair> texts = {
        {"The settings file %s cannot be read; the defaults are used.",
         "Файл настроек %s не читается; взяты значения по умолчанию."},
        {"The settings file %s cannot be written; the settings are not kept.",
         "В файл настроек %s нельзя записать; настройки не сохранены."},
        {"&OK", "&ОК"},
        {"&Apply", "&Применить"},
        {"Pen Size", "Толщина пера"},
        {"Thickness", "Толщина"},
        {"Select Active Area", "Выбор активной области"},
        {"These affect Printing and Saving Bitmaps", "Это влияет на печать и сохранение рисунков"},
        {"Y-High", "Y-верх"},
        {"X-Low", "X-лево"},
        {"X-High", "X-право"},
        {"Y-Low", "Y-низ"},
        {"Turtle steps per inch printed:", "Шагов черепахи на дюйм печати:"},
        {"&Reset", "&Сброс"},
        {"Active Area", "Активная область"},
        {"Cannot extract image", "Не удаётся получить изображение"},
        {"Cannot draw image", "Не удаётся нарисовать изображение"},
        {"Logo Picture", "Рисунок Лого"},
        {"Pen Color", "Цвет пера"},
        {"Flood Color", "Цвет заливки"},
        {"Screen Color", "Цвет экрана"},
        {"Print Pre&view...", "Пред&варительный просмотр..."},
        {"Edit Procedure", "Изменить процедуру"},
        {"Erase Procedure", "Стереть процедуру"},
        {"&All", "&Все"},
        {"The text has changed. Close the editor and lose the changes?",
         "Текст изменён. Закрыть редактор и потерять изменения?"},
        {"%ld Nodes", "%ld узлов"},
        {"Calls:", "Вызовы:"},
        {"Color", "Цвет"},
        {"Contact:", "Касание:"},
        {"Flood(RGB):", "Заливка(RGB):"},
        {"Heading:", "Курс:"},
        {"Kernel", "Ядро"},
        {"N/A", "Нет"},
        {"Orientation", "Ориентация"},
        {"Palette use:", "Палитра:"},
        {"Peak Memory:", "Пик памяти:"},
        {"Pen", "Перо"},
        {"Pen(RGB):", "Перо(RGB):"},
        {"Pitch:", "Тангаж:"},
        {"Polygons:", "Многоугольники:"},
        {"Position(XYZ):", "Положение(XYZ):"},
        {"Roll:", "Крен:"},
        {"Screen(RGB):", "Экран(RGB):"},
        {"Style:", "Стиль:"},
        {"Turtle", "Черепаха"},
        {"Vectors:", "Отрезки:"},
        {"Visibility:", "Видимость:"},
        {"Which:", "Номер:"},
        {"Width:", "Толщина:"},
        // The file editor and its find and replace dialog.
        {"&Save and Exit\tCtrl+D", "&Сохранить и выйти\tCtrl+D"},
        {"Save to &Workspace", "Сохранить в &рабочую область"},
        {"&Edit", "&Правка"},
        {"&Undo\tCtrl+Z", "&Отменить\tCtrl+Z"},
        {"&Cut\tCtrl+X", "&Вырезать\tCtrl+X"},
        {"C&opy\tCtrl+C", "&Копировать\tCtrl+C"},
        {"&Paste\tCtrl+V", "Вст&авить\tCtrl+V"},
        {"&Delete\tDel", "&Удалить\tDel"},
        {"C&lear All\tCtrl+Del", "Очистить в&сё\tCtrl+Del"},
        {"S&elect All\tCtrl+A", "Выделить вс&ё\tCtrl+A"},
        {"&Search", "П&оиск"},
        {"&Find...\tCtrl+F", "&Найти...\tCtrl+F"},
        {"&Replace...\tCtrl+H", "&Заменить...\tCtrl+H"},
        {"&Next\tF3", "Найти &далее\tF3"},
        {"Se&t", "&Настройка"},
        {"&Font...", "&Шрифт..."},
        {"Test!", "Проверить!"},
        {"&Editor", "&Редактор"},
        {"&Topic Search\tF1", "&Поиск темы\tF1"},
        {"(Untitled)", "(Без имени)"},
        {"Contents Changed", "Содержимое изменено"},
        {"The contents have changed.\nWould you like to save the changes to the workspace?",
         "Содержимое изменилось.\nСохранить изменения в рабочую область?"},
        {"Save to Workspace", "Сохранение в рабочую область"},
        {"There was a problem saving the contents of the editor to the workspace.  The cursor "
         "will be positioned just after last successful definition.\n\nCheck the Commander for "
         "possible error message.",
         "При сохранении содержимого редактора в рабочую область возникла ошибка.  Курсор будет "
         "поставлен сразу после последнего удачного определения.\n\nСообщение об ошибке может "
         "быть в Командире."},
        {"There was a problem saving the contents of the editor to the workspace.  The cursor "
         "will be positioned just after last successful definition.\n\nCheck the Commander for "
         "possible error message.\n\nReturn to the editor?",
         "При сохранении содержимого редактора в рабочую область возникла ошибка.  Курсор будет "
         "поставлен сразу после последнего удачного определения.\n\nСообщение об ошибке может "
         "быть в Командире.\n\nВернуться в редактор?"},
        {"Unable to read file \"%s\" from disk", "Не удаётся прочитать файл \"%s\" с диска"},
        {"Unable to write file \"%s\" to disk", "Не удаётся записать файл \"%s\" на диск"},
        {"Font", "Шрифт"},
        {"Logo", "Лого"},
        {"Find", "Поиск"},
        {"Replace", "Замена"},
        {"Fi&nd what:", "&Что искать:"},
        {"Re&place with:", "&Заменить на:"},
        {"Match &case", "С &учётом регистра"},
        {"Match &whole word only", "Только слово &целиком"},
        {"&Find Next", "Найти &далее"},
        {"&Replace", "&Заменить"},
        {"Replace &All", "Заменить &все"},
        {"Cannot find \"%t\"", "Не найдено: \"%t\""},
    };
    // The section does not own the rows: data() points into the static vector above, which is
    // const, so it cannot grow and move them while a caller holds the pointer. Taking the count
    // from size() means that a row can be added or removed in the list alone. Later calls return
    // the same pointer and count without building the rows again.
    return {texts.data(), texts.size()};
}

} // namespace kestrel
