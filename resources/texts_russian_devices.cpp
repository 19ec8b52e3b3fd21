// Russian texts of the devices area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

// Supplies the Russian wording for errors from serial ports, sound, media, MIDI and the network,
// as pairs looked up by the English message. It works like the desktop section: one table built on
// the first call and shared by later ones, returned as pointer and count. Some keys are short
// messages and others are bare call names, so the Russian text often says more than its key does.
RussianTextSection russianDevicesTexts() {
    // Initialisation of a local static runs once even if several threads make the first call
    // together; if the allocation throws, the next call tries again. Keys such as
    // "bind(receivesock)" look like code but are message texts, so renaming a socket variable is
    // no reason to edit them. Their translations explain the failure and keep the call name in
    // parentheses. "Unknown %d" needs its %d on both sides: with error 5 the Russian pattern
    // formats as "Неизвестная ошибка 5", and without the directive the number would be lost.
    static const std::vector<TextPair> texts = {
        // ports
        {"Port is already open", "Порт уже открыт"},
        {"Port is not open", "Порт не открыт"},
        {"Could not open port", "Не удалось открыть порт"},
        {"Could not close port", "Не удалось закрыть порт"},
        {"Could not flush port", "Не удалось сбросить буферы порта"},
        {"Could not build dcb on port", "Неверная строка режима порта"},
        {"Could not set port", "Не удалось настроить порт"},
        {"First input must be an array", "Первый вход должен быть массивом"},
        // sound, media and MIDI
        {"Sound Error", "Ошибка звука"},
        {"Bad input", "Неверные входные данные"},
        {"Input is not paired", "Входные данные не разбиты на пары"},
        {"No sound output device", "Нет устройства вывода звука"},
        {"The sound and media module is missing", "Не найден модуль звука и мультимедиа"},
        {"The device module is missing", "Не найден модуль устройств"},
        {"The sound output could not be started", "Не удалось запустить вывод звука"},
        {"Could not open the wave file", "Не удалось открыть звуковой файл"},
        {"Could not play the wave file", "Не удалось воспроизвести звуковой файл"},
        {"MCI Error", "Ошибка MCI"},
        {"A device or file name is missing", "Не указано имя устройства или файла"},
        {"A position is out of range", "Позиция вне допустимого диапазона"},
        {"Cannot find the specified device or file", "Указанное устройство или файл не найдены"},
        {"Cannot open the media file", "Не удалось открыть мультимедийный файл"},
        {"The alias is already in use", "Этот псевдоним уже используется"},
        {"The device does not support this command", "Устройство не поддерживает эту команду"},
        {"The device is not open", "Устройство не открыто"},
        {"The status item is missing", "Не указан параметр состояния"},
        {"Unknown status item", "Неизвестный параметр состояния"},
        {"Unrecognized command", "Нераспознанная команда"},
        {"No MIDI output port", "Нет порта вывода MIDI"},
        // network
        {"Network Error", "Ошибка сети"},
        {"Network Send Error", "Ошибка сети при отправке"},
        {"Network Receive Error", "Ошибка сети при приёме"},
        {"Already started", "Сеть уже запущена"},
        {"Not started", "Сеть не запущена"},
        {"Already on", "Уже включено"},
        {"Already off", "Уже выключено"},
        {"WSAAsyncGetHostByNameCallBack()", "Ошибка соединения (WSAAsyncGetHostByNameCallBack())"},
        {"bind(receivesock)", "Ошибка привязки порта (bind(receivesock))"},
        {"gethostbyname(host)", "Ошибка поиска узла (gethostbyname(host))"},
        {"recv(receivesock)", "Ошибка приёма (recv(receivesock))"},
        {"recv(sendsock)", "Ошибка приёма (recv(sendsock))"},
        {"Access denied", "Доступ запрещён"},
        {"Address already in use", "Адрес уже используется"},
        {"Authoritative Answer: Host not found", "Достоверный ответ: узел не найден"},
        {"Can't assign requested address", "Невозможно назначить запрошенный адрес"},
        {"Connection refused", "В соединении отказано"},
        {"Connection reset by peer", "Соединение сброшено другой стороной"},
        {"Connection timed out", "Время ожидания соединения истекло"},
        {"Message too long", "Сообщение слишком длинное"},
        {"Network is down", "Сеть не работает"},
        {"Operation already in progress", "Операция уже выполняется"},
        {"Operation not supported on socket", "Операция не поддерживается для сокета"},
        {"Operation would block", "Операция привела бы к блокировке"},
        {"Too many open files", "Слишком много открытых файлов"},
        {"Unknown %d", "Неизвестная ошибка %d"},
    };
    // This is a borrowed view of the static vector, so callers must not free it or use it after
    // static destruction has begun. Keys must stay unique across the sections joined into one
    // table, so check the other areas too before adding a general message such as "Bad input"
    // here.
    return {texts.data(), texts.size()};
}

} // namespace kestrel
