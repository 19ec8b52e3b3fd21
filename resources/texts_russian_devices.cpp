// Russian texts of the devices area; see texts_russian_sections.h.
#include "resources/texts_russian_sections.h"

#include <vector>

namespace kestrel {

RussianTextSection russianDevicesTexts() {
    static const std::vector<TextPair> texts = {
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
    return {texts.data(), texts.size()};
}

} // namespace kestrel
