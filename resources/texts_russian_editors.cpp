// Russian texts of the editors area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

RussianTextSection russianEditorsTexts() {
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
    };
    return {texts.data(), texts.size()};
}

} // namespace kestrel
