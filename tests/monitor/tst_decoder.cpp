/*
 * Tests Decode, which turns one logged bus record and a TDecodeState into the line the log shows:
 * for most records the sender, '->' and the addressee when addressed, then a decoded message or a
 * raw hex form. The large decode table fixes the text for each command, source and destination.
 * Further slots check the two values the state carries between records, LastMode and ServiceExit,
 * and how DecodeNext and Follow advance LastMode. The rest check the text tables: their filled
 * entries, their out-of-range results, and that every text survives a round trip through code page
 * 1251.
 */
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include "monitor/decoder.h"
#include "monitor/decodertables.h"

using namespace korvan;

namespace {

// Builds expected lines from UTF-16 literals, so the Cyrillic text compares character for
// character whatever the source file's narrow encoding.
QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// DataLen is the byte count and only that many bytes are copied, so data must be no longer than
// the record's Data array, which the raw-form test shows holds 14.
TLogData Record(int src, int dst, int cmd, const QByteArray &data, bool request = false)
{
    TLogData r;
    r.Src = static_cast<std::uint8_t>(src);
    r.Dst = static_cast<std::uint8_t>(dst);
    r.Cmd = static_cast<std::uint8_t>(cmd);
    r.IsRequest = request;
    r.DataLen = static_cast<std::uint8_t>(data.size());
    for (int i = 0; i < data.size(); ++i)
        r.Data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(data[i]);
    return r;
}

QByteArray B(std::initializer_list<int> bytes)
{
    QByteArray a;
    for (int b : bytes)
        a.append(static_cast<char>(b));
    return a;
}

} // namespace

class TstDecoder : public QObject
{
    Q_OBJECT

    void Row(const char *name, int src, int dst, int cmd, const QByteArray &data,
             const char16_t *expected, bool request = false, int lastMode = 0)
    {
        // Pushes the columns in the order decode_data declares them; request and lastMode come
        // after expected in the signature, so most rows can leave them at false and 0.
        QTest::newRow(name) << src << dst << cmd << request << data << lastMode << U(expected);
    }

private slots:
    void decode_data();
    void decode();
    void programRecordsShowTheirText_data();
    void programRecordsShowTheirText();
    void latinLettersAreKept();
    void serviceExitCountsRemotesOnce();
    void serviceExitNeedsServiceModeBefore_data();
    void serviceExitNeedsServiceModeBefore();
    void streamDecodingFollowsModeReports();
    void rawFormShowsEveryDataByte();
    void dataBeyondLengthIsNotRead();
    void eventListsHaveTheirEntries();
    void everyTextFitsCodePage1251();
    void sensorModeTextForPages();
};

void TstDecoder::decode_data()
{
    QTest::addColumn<int>("src");
    QTest::addColumn<int>("dst");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("request");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("lastMode");
    QTest::addColumn<QString>("expected");

    // Unknown messages: the raw form with the sender's (and addressee's) name.
    Row("raw broadcast", 5, 0, 126, {}, u"Трансивер: 7E <>");
    // The raw form is the command as two hex digits, then the data bytes inside < >, each after a
    // space, or just <> when there are none; command 7 with byte 5 gives 07 < 05>.
    Row("raw addressed", 2, 5, 7, B({5}), u"Главный модуль->Трансивер: 07 < 05>");
    // An address without a name is shown as А and its decimal number; address 1 is PC.
    Row("raw unknown destination", 1, 24, 3, B({0xAB, 0x01}), u"PC->А24: 03 < AB 01>");
    Row("raw to program from transceiver", 5, 1, 0, B({1}), u"Трансивер->PC: 00 < 01>");

    // Presence (command 1).
    Row("poll broadcast", 2, 0, 1, {}, u"Главный модуль: опрос устройств", true);
    Row("poll answer broadcast", 2, 0, 1, {}, u"Главный модуль: устройство присутствует");
    Row("presence request to gsm", 1, 3, 1, {}, u"PC->GSM: Запрос наличия", true);
    Row("presence request to slave", 2, 4, 1, {}, u"Главный модуль->Slave-модуль: Запрос наличия",
        true);
    Row("presence request to tilt", 2, 23, 1, {}, u"Главный модуль->Датчик наклона: Запрос наличия",
        true);
    // Only some destinations turn a request into the request text; a request to the main unit
    // reads like an answer.
    Row("presence request to main", 1, 2, 1, {}, u"PC->Главный модуль: устройство присутствует",
        true);
    Row("presence answer", 4, 1, 1, {}, u"Slave-модуль->PC: устройство присутствует");

    // Outputs of the GSM module and the expanders (51, 52).
    Row("output on expander 2", 1, 8, 51, B({0}), u"PC->Расширитель-2: Включить выход #1");
    Row("output off gsm", 1, 3, 52, B({4}), u"PC->GSM: Выключить выход #5");
    Row("output on expander 1", 1, 7, 51, B({255}), u"PC->Расширитель-1: Включить выход #256");
    Row("output off start module", 1, 11, 52, B({1}), u"PC->Модуль запуска: Выключить выход #2");
    Row("output to main is raw", 1, 2, 51, B({0}), u"PC->Главный модуль: 33 < 00>");
    Row("output to address 12 is raw", 1, 12, 51, B({0}), u"PC->А12: 33 < 00>");
    Row("command 53 to expander is raw", 1, 8, 53, B({0}), u"PC->Расширитель-2: 35 < 00>");

    // Broadcast alarm events, first list (command 0).
    Row("event1 first", 2, 0, 0, B({11}), u"Главный модуль: тревога при открытии двери");
    Row("event1 below first", 2, 0, 0, B({10}), u"Главный модуль: ");
    Row("event1 23", 2, 0, 0, B({23}), u"Главный модуль: открыт капот при постановке в охрану");
    Row("event1 70 empty", 2, 0, 0, B({70}), u"Главный модуль: ");
    Row("event1 76 empty", 2, 0, 0, B({76}), u"Главный модуль: ");
    Row("event1 77", 2, 0, 0, B({77}), u"Главный модуль: произошел старт процессора");
    Row("event1 100 empty", 2, 0, 0, B({100}), u"Главный модуль: ");
    Row("event1 last", 2, 0, 0, B({128}), u"Главный модуль: рестарт");
    Row("event1 beyond list", 2, 0, 0, B({129}), u"Главный модуль: ");
    Row("event1 255", 2, 0, 0, B({255}), u"Главный модуль: ");
    Row("event1 without data", 2, 0, 0, {}, u"Главный модуль: ");

    // Broadcast alarm events, second list (command 118).
    Row("event2 first", 2, 0, 118, B({11}), u"Главный модуль: тревога при открытии двери");
    Row("event2 21", 2, 0, 118, B({21}), u"Главный модуль: тревога по селектору АКПП или ручнику");
    Row("event2 23", 2, 0, 118, B({23}), u"Главный модуль: 23");
    Row("event2 25 spaces", 2, 0, 118, B({25}),
        u"Главный модуль:  тревога при наклоне автомобиля ");
    Row("event2 76", 2, 0, 118, B({76}), u"Главный модуль: 76");
    Row("event2 78", 2, 0, 118, B({78}),
        u"Главный модуль: перегрузка линии четырёхконтактрого разъёма RS232");
    Row("event2 93 spaces", 2, 0, 118, B({93}), u"Главный модуль:  Зарезервировано ");
    Row("event2 100", 2, 0, 118, B({100}),
        u"Главный модуль: неисправность системы защиты от перегрузок выхода питания датчиков и "
        u"RS232");
    Row("event2 101 empty", 2, 0, 118, B({101}), u"Главный модуль: ");
    Row("event2 last", 2, 0, 118, B({128}), u"Главный модуль: рестарт");
    Row("event2 beyond list", 2, 0, 118, B({129}), u"Главный модуль: ");

    // Main-unit events (command 2).
    Row("main event first", 2, 0, 2, B({1}), u"Главный модуль: Событие \"поставлено на охрану\"");
    Row("main event double space", 2, 0, 2, B({6}),
        u"Главный модуль: Событие \"Ввод  ПИН запрещён\"");
    Row("main event last", 2, 0, 2, B({15}),
        u"Главный модуль: Событие \" Таймер на ввод кода востановлен\"");
    Row("main event 0", 2, 0, 2, B({0}), u"Главный модуль: Событие \"Неизвестная команда [0]\"");
    Row("main event 16", 2, 0, 2, B({16}), u"Главный модуль: Событие \"Неизвестная команда [10]\"");
    Row("main event 255", 2, 0, 2, B({255}),
        u"Главный модуль: Событие \"Неизвестная команда [FF]\"");

    // Main-unit inputs and algorithm outputs (command 3).
    Row("algorithm output on", 2, 0, 3, B({0xC8}),
        u"Главный модуль: Включен выход алгоритма \"Блокировка двигателя №1\"");
    Row("algorithm output off first", 2, 0, 3, B({0x40}),
        u"Главный модуль: Выключен выход алгоритма \"Светодиод\"");
    Row("algorithm output last", 2, 0, 3, B({0xD8}),
        u"Главный модуль: Включен выход алгоритма \"Программа №8\"");
    Row("algorithm output unused", 2, 0, 3, B({0x4D}),
        u"Главный модуль: Выключен выход алгоритма \"unused\"");
    Row("algorithm output without name", 2, 0, 3, B({0xD9}),
        u"Главный модуль: Включен выход алгоритма \"\"");
    Row("input first closed", 2, 0, 3, B({0x00}), u"Главный модуль: Дверь закрыта");
    Row("input first open", 2, 0, 3, B({0x80}), u"Главный модуль: Дверь открыта");
    Row("input last active", 2, 0, 3, B({0x8A}),
        u"Главный модуль: Вход включения защиты от захвата активен");
    Row("input last inactive", 2, 0, 3, B({0x0A}),
        u"Главный модуль: Вход включения защиты от захвата не активен");
    Row("input without name", 2, 0, 3, B({0x8B}), u"Главный модуль: ");
    Row("input to program", 2, 1, 3, B({0x83}), u"Главный модуль->PC: Зажигание включено");

    // GSM module power state (command 3).
    Row("gsm active", 3, 0, 3, B({0x80}), u"GSM: Режим активной работы");
    Row("gsm sleeping", 3, 0, 3, B({0x7F}), u"GSM: Режим энергосбережения (спящий)");
    Row("gsm active answer", 3, 1, 3, B({0x81}), u"GSM->PC: Режим активной работы");
    Row("gsm sleeping answer", 3, 1, 3, B({0x00}), u"GSM->PC: Режим энергосбережения (cпящий)");

    // Validator outputs and inputs (command 3 from address 14).
    Row("validator outputs", 14, 0, 3, B({0x30, 0x10, 1}), u"Validator: Выход  (1-)  активен");
    Row("validator outputs both", 14, 0, 3, B({0x30, 0x30, 1}), u"Validator: Выход  (12)  активен");
    Row("validator outputs none", 14, 0, 3, B({0x30, 0x0F, 1}), u"Validator: Выход  (--)  активен");
    Row("validator inputs", 14, 0, 3, B({0x80, 0x0A, 1}), u"Validator: Вход  (1-3-)  активен");
    Row("validator inputs all", 14, 0, 3, B({0x8F, 0x0F, 1}), u"Validator: Вход  (1234)  активен");
    Row("validator analog 1", 14, 0, 3, B({0x01, 0x81, 2}),
        u"Validator: Аналоговый Вход 1 (1------8)  активен");
    Row("validator analog 2", 14, 0, 3, B({0x01, 0x7E, 4}),
        u"Validator: Аналоговый Вход 2 (-234567-)  активен");
    Row("validator first match wins", 14, 0, 3, B({0x00, 0x10, 7}),
        u"Validator: Выход  (1-)  активен");
    Row("validator analog 1 before 2", 14, 0, 3, B({0x00, 0x00, 6}),
        u"Validator: Аналоговый Вход 1 (--------)  активен");
    Row("validator unknown kind", 14, 0, 3, B({0x30, 0x10, 8}), u"Validator: 03 < 30 10 08>");

    // Sensor zones (command 3 from 20..22).
    Row("shock ok", 20, 0, 3, B({0x3F}), u"Датчик удара: ОК");
    Row("shock unknown", 20, 0, 3, B({0x40}), u"Датчик удара: ?");
    Row("microwave 1 alarm", 21, 0, 3, B({0x80}), u"МКВ датчик-1: зона тревоги");
    Row("microwave 2 warning", 22, 0, 3, B({0xC0}), u"МКВ датчик-2: зона предупреждения");

    // Tilt sensor (command 3 from 23).
    Row("tilt steady", 23, 0, 3, B({0x00}), u"Датчик наклона: состояние зафиксировано");
    Row("tilt side crash", 23, 0, 3, B({0x10}), u"Датчик наклона: АВАРИЯ - боковой удар, ");
    Row("tilt both crashes", 23, 0, 3, B({0x3F}),
        u"Датчик наклона: АВАРИЯ - боковой удар, АВАРИЯ - продольный удар");
    Row("tilt front crash", 23, 0, 3, B({0x20}), u"Датчик наклона: АВАРИЯ - продольный удар");
    Row("tilt side", 23, 0, 3, B({0x05}), u"Датчик наклона: боковой наклон, боковое движение, ");
    Row("tilt front", 23, 0, 3, B({0x0A}),
        u"Датчик наклона: наклон вперед/назад, продольное движение, ");
    Row("tilt side before front", 23, 0, 3, B({0x8F}),
        u"Датчик наклона: боковой наклон, боковое движение, ");
    Row("tilt not at rest", 23, 0, 3, B({0x80}), u"Датчик наклона: нет состояния покоя");
    Row("tilt bit 6 alone", 23, 0, 3, B({0x40}), u"Датчик наклона: ");
    Row("state of slave is raw", 4, 0, 3, B({0x01}), u"Slave-модуль: 03 < 01>");

    // Learning finished (broadcast command 4).
    Row("learning done slave", 4, 0, 4, B({5}), u"Slave-модуль: Обучение событию \"5\" закончено");
    Row("learning done validator", 14, 0, 4, B({0}),
        u"Validator: Обучение событию \"0\" закончено");
    Row("command 4 from main is raw", 2, 0, 4, B({5}), u"Главный модуль: 04 < 05>");

    Row("control command number", 3, 0, 5, B({7}), u"GSM: Выполнить команду управления № 7");

    // Mode reports (commands 7 and 11).
    Row("mode armed", 2, 0, 7, B({0x02}),
        u"Главный модуль: Режим <охрана> [метка не опознана, иммобилайзер выключен]");
    Row("mode first with flags", 2, 0, 7, B({0xC0}),
        u"Главный модуль: Режим <снято с охраны> [метка опознана, иммобилайзер включен]");
    Row("mode last", 2, 0, 7, B({0x4A}),
        u"Главный модуль: Режим <Запуск разрешён, код не введён> [метка не опознана, "
        u"иммобилайзер включен]");
    Row("mode without name", 2, 0, 7, B({0x8B}),
        u"Главный модуль: Режим <11> [метка опознана, иммобилайзер выключен]");
    Row("mode 63", 2, 0, 7, B({0x3F}),
        u"Главный модуль: Режим <63> [метка не опознана, иммобилайзер выключен]");
    // A previous service mode (5) does not change this line; it only sets ServiceExit for later
    // records.
    Row("mode leaving service", 2, 0, 7, B({0x00}),
        u"Главный модуль: Режим <снято с охраны> [метка не опознана, иммобилайзер выключен]", false,
        5);
    Row("mode 11 first", 2, 0, 11, B({0}), u"Главный модуль: Режим <нет такой команды>");
    Row("mode 11 trip denied", 2, 0, 11, B({0xC2}), u"Главный модуль: Режим <Поездка запрещена>");
    Row("mode 11 last", 2, 0, 11, B({11}), u"Главный модуль: Режим <Поездка разрешена>");
    Row("mode 11 without name", 2, 0, 11, B({12}), u"Главный модуль: Режим <12>");

    // GSM coverage (command 9).
    Row("gsm coverage lost", 3, 0, 9, B({1, 0}), u"GSM: Отсутствует покрытие сети GSM");
    Row("gsm coverage still lost", 3, 0, 9, B({1, 3}),
        u"GSM: Продолжает отсутствовать покрытие сети GSM [3]");
    Row("gsm network found", 3, 0, 9, B({0, 3}), u"GSM: Сеть GSM найдена");
    Row("gsm network found 2", 3, 0, 9, B({2}), u"GSM: Сеть GSM найдена");

    // Control commands (96..112).
    Row("control first", 1, 0, 96, {}, u"PC: Поставить на охрану");
    Row("control quoted", 3, 0, 99, {}, u"GSM: Снять \"полностью\"");
    Row("control 111", 3, 0, 111, {}, u"GSM: Включить прогр. выход");
    Row("control last", 3, 0, 112, {}, u"GSM: Заглушить двигатель");
    Row("command 95 is raw", 3, 0, 95, {}, u"GSM: 5F <>");
    Row("command 113 is raw", 3, 0, 113, {}, u"GSM: 71 <>");

    // Main unit to the program.
    Row("main restart", 2, 1, 0, B({0x1F}), u"Главный модуль->PC: рестарт процессора (1F)");
    Row("main restart small code", 2, 1, 0, B({0x05}),
        u"Главный модуль->PC: рестарт процессора (5)");
    // The highest set bit among bits 7..4 picks which of the four remote messages is shown: 0xF0,
    // 0x70, 0x30 and 0x1F each select a different one, and 0x0F, with none of them set, gives the
    // raw form.
    Row("remote unknown", 2, 1, 112, B({0xF0}),
        u"Главный модуль->PC: Брелок не зарегестрирован в системе");
    Row("remote sync lost", 2, 1, 112, B({0x70}),
        u"Главный модуль->PC: Потеря синхронизации брелка");
    Row("remote command impossible", 2, 1, 112, B({0x30}),
        u"Главный модуль->PC: Невозможно выполнить команду брелка");
    Row("remote faulty", 2, 1, 112, B({0x1F}), u"Главный модуль->PC: Брелок неисправен");
    Row("remote without flags is raw", 2, 1, 112, B({0x0F}), u"Главный модуль->PC: 70 < 0F>");
    // Command 115 looks the byte up in the first event list and 120 in the second, keeping the
    // second list's number fallback and its empty text past the list.
    Row("diagnostics first list", 2, 1, 115, B({23}),
        u"Главный модуль->PC: Диагностика при снятии: \"открыт капот при постановке в охрану\"");
    Row("diagnostics second list", 2, 1, 120, B({23}),
        u"Главный модуль->PC: Диагностика при снятии: \"23\"");
    Row("diagnostics beyond list", 2, 1, 120, B({200}),
        u"Главный модуль->PC: Диагностика при снятии: \"\"");
    // Minutes 7 and hours 14 come first; the day is byte 2 plus one (4 gives 05), and byte 3 holds
    // the month in its low nibble plus one (2 gives 03) and the years after 2003 in its high
    // nibble (6 gives 2009).
    Row("system time", 2, 1, 116, B({7, 14, 4, 0x62}),
        u"Главный модуль->PC: Время системы: 05.03.2009, 14:07");
    // The month is taken modulo 16 after adding one, so a low nibble of 15 shows as 00.
    Row("system time month wraps", 2, 1, 116, B({0, 0, 0, 0x0F}),
        u"Главный модуль->PC: Время системы: 01.00.2003, 00:00");
    Row("main command 117 is raw", 2, 1, 117, B({1, 2}), u"Главный модуль->PC: 75 < 01 02>");

    // GSM module to the program.
    Row("gsm restart", 3, 1, 0, B({10}), u"GSM->PC: рестарт процессора (A)");
    Row("gsm event 0", 3, 1, 37, B({0}), u"GSM->PC: No 0");
    Row("gsm event first", 3, 1, 37, B({1}),
        u"GSM->PC: обработка СМС, неверный формат поля SMS-Deliver");
    Row("gsm event quoted", 3, 1, 37, B({9}), u"GSM->PC: таймаут ожидания \">\" при отправке СМС");
    Row("gsm event last", 3, 1, 37, B({32}), u"GSM->PC: Начат звонок на телефон 3");
    Row("gsm event 33", 3, 1, 37, B({33}), u"GSM->PC: No 21");
    Row("gsm event 255", 3, 1, 37, B({255}), u"GSM->PC: No FF");
    Row("gsm state first", 3, 1, 39, B({0}), u"GSM->PC: нет СИМ-карты");
    Row("gsm state last", 3, 1, 39, B({11}), u"GSM->PC: готов");
    Row("gsm state 12", 3, 1, 39, B({12}), u"GSM->PC: ");
    // The DTMF byte is shown as a code page 1251 character, so 0xC0 comes out as Cyrillic А.
    Row("dtmf digit", 3, 1, 41, B({'5'}), u"GSM->PC: DTMF = 5");
    Row("dtmf code page", 3, 1, 41, B({0xC0}), u"GSM->PC: DTMF = А");
    // The indication code is two bytes, low byte first: (9, 1) is 9 + 256 = 265. Codes up to 9 are
    // named, and others print their number.
    Row("indication first", 3, 1, 45, B({0, 0}), u"GSM->PC: нет СИМ-карты");
    Row("indication 1", 3, 1, 45, B({1, 0}), u"GSM->PC: SIM-карта пристутствует");
    Row("indication last", 3, 1, 45, B({9, 0}), u"GSM->PC: звук включен");
    Row("indication 10", 3, 1, 45, B({10, 0}), u"GSM->PC: GSM WIND code: [10]");
    Row("indication 265", 3, 1, 45, B({9, 1}), u"GSM->PC: GSM WIND code: [265]");
    // The character '1' (0x31) reads as on and available, while a byte of value 1 reads as off,
    // and a zero second byte reads as not available.
    Row("caller id on", 3, 1, 46, B({'1', '1'}),
        u"GSM->PC: определение номера входящего звонка: включено, доступно");
    Row("caller id off", 3, 1, 46, B({1, 0}),
        u"GSM->PC: определение номера входящего звонка: выключено, не доступно");
    Row("service device first", 3, 1, 47, B({0}), u"GSM->PC: Выключить сервисное устройство");
    Row("service device on", 3, 1, 47, B({1}), u"GSM->PC: Включить сервисное устройство");
    Row("service device is on", 3, 1, 47, B({2}), u"GSM->PC: Сервисное устройство включено");
    Row("service device last", 3, 1, 47, B({3}),
        u"GSM->PC: Не удалось включить сервисное устройство");
    Row("service device 4 is raw", 3, 1, 47, B({4}), u"GSM->PC: 2F < 04>");
    Row("battery charge off", 3, 1, 69, B({0}), u"GSM->PC: Выключен принудительный заряд батареи");
    Row("battery charge on", 3, 1, 69, B({1}), u"GSM->PC: Включён принудительный заряд батареи");
    Row("battery charge 2 is raw", 3, 1, 69, B({2}), u"GSM->PC: 45 < 02>");
    Row("gsm command 38 is raw", 3, 1, 38, B({2}), u"GSM->PC: 26 < 02>");

    // Slave module and validator to the program.
    Row("slave restart", 4, 1, 0, B({3}), u"Slave-модуль->PC: рестарт процессора");
    Row("validator restart", 14, 1, 0, {}, u"Validator->PC: рестарт процессора");
    Row("learning cancelled", 4, 1, 112, B({255}), u"Slave-модуль->PC: Обучение отменено");
    Row("learning started", 14, 1, 112, B({3}), u"Validator->PC: Обучение событию \"3\" начато");
    Row("slave command 5 is raw", 4, 1, 5, B({3}), u"Slave-модуль->PC: 05 < 03>");

    // Sensors to the main unit.
    Row("sensor present", 20, 2, 3, {}, u"Датчик удара->Главный модуль: Устройство присутствует ");
    // Sensitivity shows 16 minus each nibble, the high nibble for alarm and the low one for
    // warning: 0x35 gives 13 and 11, 0xFF gives 1 and 1, and 0x00 gives 16 and 16.
    Row("sensor sensitivity", 22, 2, 120, B({0x35}),
        u"МКВ датчик-2->Главный модуль: Чувств. [13 - тревога, 11 - предупр]");
    Row("tilt to main is raw", 23, 2, 3, {}, u"Датчик наклона->Главный модуль: 03 <>");
    Row("sensor command 4 to main is raw", 21, 2, 4, {}, u"МКВ датчик-1->Главный модуль: 04 <>");
    Row("gsm to main is raw", 3, 2, 3, {}, u"GSM->Главный модуль: 03 <>");

    // Main unit to the sensors.
    Row("sensor mode example", 2, 21, 0, B({0x45}),
        u"Главный модуль->МКВ датчик-1: Режим [режим молчания, включен, запрет импульсного "
        u"режима, адаптация выключена]");
    Row("shock mode same byte", 2, 20, 0, B({0x45}),
        u"Главный модуль->Датчик удара: Режим [режим молчания, включен, адаптация выключена]");
    Row("sensor mode off", 2, 22, 0, B({0x4E}), u"Главный модуль->МКВ датчик-2: Режим [выключен]");
    Row("sensor mode restart", 2, 23, 0, B({0x8C}),
        u"Главный модуль->Датчик наклона: Режим [включен, запрет импульсного режима, режим "
        u"автоснятия, перезапуск]");
    Row("shock mode off restart", 2, 20, 0, B({0x83}),
        u"Главный модуль->Датчик удара: Режим [режим молчания, выключен, перезапуск]");
    Row("sensor presence request", 2, 21, 3, {}, u"Главный модуль->МКВ датчик-1: запрос наличия");
    Row("sensitivity lowest", 1, 20, 120, B({0xFF}),
        u"PC->Датчик удара: Чувств. [1 - тревога, 1 - предупр]");
    Row("sensitivity highest", 2, 23, 120, B({0x00}),
        u"Главный модуль->Датчик наклона: Чувств. [16 - тревога, 16 - предупр]");
    // Bits 4..6 give the melody number and the low nibble the count after *, with bit 7 dropped,
    // so 0x5A plays #5 * 10 and 0xFF plays #7 * 15.
    Row("melody", 1, 21, 121, B({0x5A}), u"PC->МКВ датчик-1: проиграть мелодию #5 * 10");
    Row("melody bit 7 ignored", 1, 22, 121, B({0xFF}),
        u"PC->МКВ датчик-2: проиграть мелодию #7 * 15");
    Row("sensor command 4 is raw", 2, 20, 4, B({1}), u"Главный модуль->Датчик удара: 04 < 01>");
}

void TstDecoder::decode()
{
    QFETCH(int, src);
    QFETCH(int, dst);
    QFETCH(int, cmd);
    QFETCH(bool, request);
    QFETCH(QByteArray, data);
    QFETCH(int, lastMode);
    QFETCH(QString, expected);

    const TLogData record = Record(src, dst, cmd, data, request);
    // Each row gets a fresh state, so no row sees a ServiceExit or LastMode left by another.
    TDecodeState state;
    state.LastMode = static_cast<std::uint8_t>(lastMode);
    QCOMPARE(Decode(record, state), expected);
    // Decoding again (a row redrawn) gives the same line.
    QCOMPARE(Decode(record, state), expected);
}

void TstDecoder::programRecordsShowTheirText_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("dst");
    QTest::addColumn<QString>("text");
    QTest::newRow("notice") << 10 << 0 << U(u"адаптер обнаружен");
    QTest::newRow("code of a presence command") << 1 << 0 << U(u"адаптер не найден");
    QTest::newRow("code of a mode report") << 7 << 0 << U(u"внутренняя ошибка #4");
    QTest::newRow("addressed") << 3 << 2 << U(u"текст");
    QTest::newRow("empty") << 0 << 0 << QString();
}

void TstDecoder::programRecordsShowTheirText()
{
    QFETCH(int, cmd);
    QFETCH(int, dst);
    QFETCH(QString, text);
    // Records from address 0 carrying Text show that text alone, with no sender name, whatever the
    // command or destination; even a mode report after service mode (LastMode 5) leaves
    // ServiceExit unset, and an empty Text gives an empty line.
    TLogData record = Record(0, dst, cmd, B({5}));
    record.Text = text;
    TDecodeState state;
    state.LastMode = 5;
    QCOMPARE(Decode(record, state), text);
    QVERIFY(!state.ServiceExit);
}

void TstDecoder::latinLettersAreKept()
{
    TDecodeState state;
    // Indexes count from the first G, so position 13 is the letter after the second "GSM-", where
    // the table mixes a Latin c with a Cyrillic е.
    const QString indication = Decode(Record(3, 1, 45, B({8, 0})), state);
    QCOMPARE(indication, U(u"GSM->PC: GSM-cеть недоступна"));
    QCOMPARE(indication.at(13), QChar(u'c')); // Latin c, then Cyrillic е
    QCOMPARE(indication.at(14), QChar(u'\u0435'));

    // The sleeping text sent to PC opens its bracket with a Latin c and the broadcast one with a
    // Cyrillic с; each table's letters must come through as stored.
    const QString answer = Decode(Record(3, 1, 3, B({0})), state);
    QCOMPARE(answer.at(answer.indexOf(QLatin1Char('(')) + 1), QChar(u'c'));
    const QString broadcast = Decode(Record(3, 0, 3, B({0})), state);
    QCOMPARE(broadcast.at(broadcast.indexOf(QLatin1Char('(')) + 1), QChar(u'\u0441'));
}

void TstDecoder::serviceExitCountsRemotesOnce()
{
    TDecodeState state;
    state.LastMode = 5;
    const TLogData leaving = Record(2, 0, 7, B({0}));
    const TLogData diag = Record(2, 1, 115, B({23}));
    const TLogData diag2 = Record(2, 1, 120, B({41}));

    // Leaving service mode (LastMode 5, then mode 0) sets ServiceExit. The next diagnostics record
    // is shown as remote and tag counts instead of a diagnosis and clears the flag, so the same
    // record decoded again gets the normal text.
    Decode(leaving, state);
    QVERIFY(state.ServiceExit);
    QCOMPARE(Decode(diag, state), U(u"Главный модуль->PC: Количество брелков: 3; меток: 2"));
    QVERIFY(!state.ServiceExit);
    QCOMPARE(Decode(diag, state),
             U(u"Главный модуль->PC: Диагностика при снятии: \"открыт капот при постановке в "
               u"охрану\""));

    // The second list's diagnostics count the same way.
    Decode(leaving, state);
    QCOMPARE(Decode(diag2, state), U(u"Главный модуль->PC: Количество брелков: 1; меток: 4"));
    QCOMPARE(Decode(diag2, state),
             U(u"Главный модуль->PC: Диагностика при снятии: \"перегрузка выхода на сирену\""));

    // Another mode report in between cancels it.
    Decode(leaving, state);
    // Decode leaves LastMode at 5, and a report of mode 2 after mode 5 is not a return to 0, so
    // the flag is cleared.
    Decode(Record(2, 0, 7, B({2})), state);
    QVERIFY(!state.ServiceExit);
    QVERIFY(Decode(diag, state).contains(U(u"Диагностика при снятии")));

    // Other records leave it alone.
    Decode(leaving, state);
    Decode(Record(2, 0, 0, B({11})), state);
    Decode(Record(3, 1, 37, B({1})), state);
    QVERIFY(state.ServiceExit);
}

void TstDecoder::serviceExitNeedsServiceModeBefore_data()
{
    QTest::addColumn<int>("lastMode");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("serviceExit");
    // Only a move from mode 5 to mode 0 counts, compared on the low six bits, so 0xC5 followed by
    // 0x80 still reads as 5 then 0.
    QTest::newRow("service to disarmed") << 5 << 0 << true;
    QTest::newRow("flags are ignored") << 0xC5 << 0x80 << true;
    QTest::newRow("learning to disarmed") << 4 << 0 << false;
    QTest::newRow("service to armed") << 5 << 2 << false;
    QTest::newRow("disarmed again") << 0 << 0 << false;
    QTest::newRow("mode 37 is not service") << 37 << 0 << false;
}

void TstDecoder::serviceExitNeedsServiceModeBefore()
{
    QFETCH(int, lastMode);
    QFETCH(int, mode);
    QFETCH(bool, serviceExit);
    TDecodeState state;
    state.LastMode = static_cast<std::uint8_t>(lastMode);
    state.ServiceExit = !serviceExit;
    Decode(Record(2, 0, 7, B({mode})), state);
    QCOMPARE(state.ServiceExit, serviceExit);
    // A mode report addressed to someone is no mode report.
    state.ServiceExit = false;
    Decode(Record(2, 1, 7, B({mode})), state);
    QVERIFY(!state.ServiceExit);
}

void TstDecoder::streamDecodingFollowsModeReports()
{
    TDecodeState state;
    // DecodeNext also advances LastMode, but only on broadcast command-7 reports, so the addressed
    // report and the command-11 report below leave it at 5.
    DecodeNext(Record(2, 0, 7, B({5})), state);
    QCOMPARE(state.LastMode, std::uint8_t(5));
    DecodeNext(Record(2, 1, 7, B({9})), state); // addressed: not a mode report
    DecodeNext(Record(2, 0, 11, B({9})), state);
    QCOMPARE(state.LastMode, std::uint8_t(5));
    // This report still sees the old LastMode 5, so ServiceExit is set before LastMode becomes 0,
    // which is why the following diagnostics record shows counts.
    QCOMPARE(DecodeNext(Record(2, 0, 7, B({0})), state),
             U(u"Главный модуль: Режим <снято с охраны> [метка не опознана, иммобилайзер "
               u"выключен]"));
    QCOMPARE(state.LastMode, std::uint8_t(0));
    QCOMPARE(DecodeNext(Record(2, 1, 115, B({23})), state),
             U(u"Главный модуль->PC: Количество брелков: 3; меток: 2"));

    TDecodeState plain;
    // Follow on a command-7 report with no data gives LastMode 0; with data it stores the whole
    // byte, flags included, so 0x45 stays 0x45.
    plain.Follow(Record(2, 0, 7, {}));
    QCOMPARE(plain.LastMode, std::uint8_t(0));
    plain.Follow(Record(2, 0, 7, B({0x45})));
    QCOMPARE(plain.LastMode, std::uint8_t(0x45));
}

void TstDecoder::rawFormShowsEveryDataByte()
{
    QByteArray data;
    // All LanMaxData bytes are filled, counting up from F0; the expected text lists 14 of them,
    // and the unnamed addresses 30 and 31 appear as А30 and А31.
    for (int i = 0; i < LanMaxData; ++i)
        data.append(static_cast<char>(0xF0 + i));
    TDecodeState state;
    QCOMPARE(Decode(Record(30, 31, 127, data), state),
             U(u"А30->А31: 7F < F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD>"));
    QCOMPARE(RawText(Record(2, 0, 0, {})), QStringLiteral("00 <>"));
}

void TstDecoder::dataBeyondLengthIsNotRead()
{
    // Stale bytes past DataLen must not leak into the text.
    TLogData record = Record(2, 0, 0, {});
    record.Data[0] = 11;
    TDecodeState state;
    QCOMPARE(Decode(record, state), U(u"Главный модуль: "));
    TLogData time = Record(2, 1, 116, B({7, 14}));
    // The date bytes past DataLen read as zero, giving 01.01.2003, whereas the stale 4 and 0x62
    // would have given 05.03.2009.
    time.Data[2] = 4;
    time.Data[3] = 0x62;
    QCOMPARE(Decode(time, state), U(u"Главный модуль->PC: Время системы: 01.01.2003, 14:07"));
}

void TstDecoder::eventListsHaveTheirEntries()
{
    int filled1 = 0;
    int filled2 = 0;
    for (int code = 0; code < EventListSize; ++code) {
        filled1 += EventList1(code).isEmpty() ? 0 : 1;
        filled2 += EventList2(code).isEmpty() ? 0 : 1;
    }
    // 11..100 without 70 and, in the first list, without 76 and 78..100; and 128.
    QCOMPARE(filled2, 90 - 1 + 1);
    QCOMPARE(filled1, 90 - 1 - 24 + 1);
    for (int code : {0, 10, 70, 101, 127, 129, 255, -1}) {
        QVERIFY2(EventList1(code).isEmpty(), qPrintable(QString::number(code)));
        QVERIFY2(EventList2(code).isEmpty(), qPrintable(QString::number(code)));
    }
    QCOMPARE(EventList2(26), U(u" тревога при буксировке автомобиля "));
    QCOMPARE(EventList2(27), U(u" Авария по датчику наклона "));
    QCOMPARE(EventList2(98), U(u" слишком большое потребление системы "));
    // The two lists are not aligned: the first list's 75 holds the same text as the second list's
    // 95.
    QCOMPARE(EventList1(75), EventList2(95));
    QCOMPARE(ControlCommandText(95), QString());
    QCOMPARE(ControlCommandText(113), QString());
}

void TstDecoder::everyTextFitsCodePage1251()
{
    // The saved log is code page 1251: every text the decoder can produce must encode.
    QStringList texts;
    // Lookups run one past each end (-1 and 256), so fallback texts get encoded too.
    for (int i = -1; i <= 256; ++i) {
        texts << EventList1(i) << EventList2(i) << MainEventName(i) << ControlCommandText(i)
              << GsmStateText(i) << GsmEventText(i) << GsmIndicationText(i) << SensorZoneText(i)
              << AlgorithmOutputName(i) << ModeName7(i) << ModeName11(i) << MainInputText(i, false)
              << MainInputText(i, true);
    }
    TDecodeState state;
    // Decode is swept over the named sources, a spread of destinations, every command below 128
    // and first bytes covering both bit groups, once as a request with third byte 7 and once not
    // with 1, so request and validator variants appear.
    for (int src : {2, 3, 4, 14, 20, 21, 22, 23}) {
        for (int dst : {0, 1, 2, 3, 8, 20, 21, 23}) {
            for (int cmd = 0; cmd < 128; ++cmd) {
                for (int d0 : {0x00, 0x01, 0x31, 0x45, 0x80, 0x98, 0xC8, 0xFF}) {
                    texts << Decode(Record(src, dst, cmd, B({d0, 0x31, 7, 0x62}), true), state);
                    texts << Decode(Record(src, dst, cmd, B({d0, 0x31, 1, 0x62}), false), state);
                }
            }
        }
    }
    QStringEncoder encoder("windows-1251");
    QVERIFY(encoder.isValid());
    for (const QString &text : texts) {
        const QByteArray bytes = encoder.encode(text);
        // hasError catches a character that 1251 cannot hold, and the decode back catches one that
        // was replaced silently.
        QVERIFY2(!encoder.hasError(), qPrintable(text));
        QStringDecoder decoder("windows-1251");
        const QString back = decoder.decode(bytes);
        QCOMPARE(back, text);
    }
}

void TstDecoder::sensorModeTextForPages()
{
    // true gives the shorter form: 0x4C loses the impulse-mode and auto-disarm items, while 0xFF
    // with false shows only silence, off and restart.
    QCOMPARE(SensorModeText(0x00, true), U(u"включен"));
    QCOMPARE(SensorModeText(0x4C, true), U(u"включен, адаптация выключена"));
    QCOMPARE(SensorModeText(0x4C, false),
             U(u"включен, запрет импульсного режима, режим автоснятия, адаптация выключена"));
    QCOMPARE(SensorModeText(0xFF, false), U(u"режим молчания, выключен, перезапуск"));
}

QTEST_GUILESS_MAIN(TstDecoder)
#include "tst_decoder.moc"
