#include "mainoptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "bound/controls/kvdata.h"
#include "bound/ecomp.h"
#include "devmem/basedevicememoryitem.h"
#include "pincode.h"
#include "shell/frame/pagebuilder.h"
#include "slidertexts.h"
#include "valuelabels.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlIllumination", .Caption = u"Подсветка салона"},
    {.Name = "pnlCutOff", .Caption = u"Блокировки двигателя"},
    {.Name = "pnlSecurity", .Caption = u"Безопасность"},
    {.Name = "pnlPin", .Caption = u"Персональный код (ПИН)"},
    {.Name = "pnlActuators", .Caption = u"Управление приводами"},
    {.Name = "pnlNetwork", .Caption = u"Совместимость с сетевыми устройствами"},
};

const TControlRow Controls[] = {
    {.Name = "cbIllumination", .Class = ccCheckBox, .Panel = "pnlIllumination",
     .Caption = u"Подсветка салона",
     .Hint = u"Задержка тревоги по дверям при подключении к лампе салона", .Mem = mlExt,
     .Addr = 193, .Type = stBit, .Bit = sb1, .ReadOnlyAddr = 257, .ReadOnlyBit = sb7, .Default = 0},
    {.Name = "cbActiveCutOff", .Class = ccCheckBox, .Panel = "pnlCutOff",
     .Caption = u"Активная блокировка",
     .Hint = u"Блокируемая цепь подключается к НЗ контактам реле", .Mem = mlExt, .Addr = 194,
     .Type = stBit, .Bit = sb5, .ReadOnlyAddr = 258, .ReadOnlyBit = sb0, .Default = 0},
    {.Name = "cbCutOff1Disable", .Class = ccCheckBox, .Panel = "pnlCutOff",
     .Caption = u"Запрет блокировки №1 в режиме защиты от захвата",
     .Hint = u"Для обеспечения безопастности торможения двигателем", .Mem = mlExt, .Addr = 196,
     .Type = stBit, .Bit = sb1, .ReadOnlyAddr = 258, .ReadOnlyBit = sb1, .Default = 0},
    {.Name = "tbCutOff2_On", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка включения блокировки №2",
     .Hint = u"Задержка срабатывания блокировки №2 после выключения зажигания", .Mem = mlExt,
     .Addr = 206, .Type = stByteLo, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 258,
     .ReadOnlyBit = sb2, .Default = 5, .OnChange = "KVTrackBar1Change"},
    {.Name = "tbCutOff1_Off", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка снятия блокировки №1",
     .Hint = u"Задержка снятия блокировки №1 после включения зажигания", .Mem = mlExt, .Addr = 206,
     .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 258, .ReadOnlyBit = sb3,
     .Default = 5, .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка включения блокировки №1",
     .Hint = u"Задержка срабатывания блокировки №1 после выключения зажигания", .Mem = mlExt,
     .Addr = 209, .Type = stByteLo, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 270,
     .ReadOnlyBit = sb0, .Default = 0, .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка снятия блокировки №2",
     .Hint = u"Задержка снятия блокировки №2 после включения зажигания", .Mem = mlExt, .Addr = 209,
     .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 270, .ReadOnlyBit = sb1,
     .Default = 0, .OnChange = "KVTrackBar1Change"},
    {.Name = "KVCheckBox1", .Class = ccCheckBox, .Panel = "pnlSecurity",
     .Caption = u"Двойной доступ", .Hint = u"Запрещает поездку без метки", .Mem = mlExt,
     .Addr = 195, .Type = stBit, .Bit = sb5, .ReadOnlyAddr = 258, .ReadOnlyBit = sb4, .Default = 0},
    {.Name = "KVCheckBox7", .Class = ccCheckBox, .Panel = "pnlSecurity",
     .Caption = u"Простая отмена защиты от захвата",
     .Hint = u"Позволяет отменить режим командой 2+3 брелка со второй минуты", .Mem = mlExt,
     .Addr = 196, .Type = stBit, .Bit = sb7, .ReadOnlyAddr = 269, .ReadOnlyBit = sb1, .Default = 0},
    {.Name = "KVCheckBox13", .Class = ccCheckBox, .Panel = "pnlSecurity",
     .Caption = u"Запрет выключения иммобилайзера брелком",
     .Hint = u"Не позволяет выключать иммобилайзер нажатием кнопки 2 брелка", .Mem = mlExt,
     .Addr = 197, .Type = stBit, .Bit = sb6, .Default = 0},
    {.Name = "KVRadioGroup1", .Class = ccRadioGroup, .Panel = "pnlSecurity",
     .Caption = u"Иммобилайзер при включении зажигания:",
     .Hint = u"Определяет действия системы при включении зажигания, если имообилайзер не выключен",
     .Mem = mlExt, .Addr = 192, .Type = stBits, .Bit = sb0, .MaxVal = 0,
     .Items = u"Запрет запуска двигателя\nПереход в \"тревогу\"\nПереход в \"защиту от захвата\"",
     .CaptionPosition = lpAbove, .Default = 0},
    {.Name = "KVCheckBox14", .Class = ccCheckBox, .Panel = "pnlSecurity",
     .Caption = u"Запрет выключения иммобилайзера командой метки",
     .Hint = u"Не позволяет выключать иммобилайзер командой №2 метки", .Mem = mlExt, .Addr = 192,
     .Type = stBit, .Bit = sb2, .Default = 0},
    {.Name = "KVCheckBox16", .Class = ccCheckBox, .Panel = "pnlSecurity",
     .Caption = u"Выключение иммобилайзера меткой автоматически",
     .Hint = u"Разрешает выключение иммобилайзера автоматической посылкой метки", .Mem = mlExt,
     .Addr = 192, .Type = stBit, .Bit = sb3, .Default = 0},
    {.Name = "KVCheckBox18", .Class = ccCheckBox, .Panel = "pnlSecurity",
     .Caption = u"Иммобилайзер при запущенном двигателе", .Mem = mlExt, .Addr = 192, .Type = stBit,
     .Bit = sb6, .Default = 0},
    {.Name = "PINRow", .Class = ccWidget, .Panel = "pnlPin"},
    {.Name = "KVCheckBox2", .Class = ccCheckBox, .Panel = "pnlPin",
     .Caption = u"Светодиод при вводе ПИН",
     .Hint = u"Нажатие на кнопку ПИН-кода сопровождается вспышками светодиода", .Mem = mlExt,
     .Addr = 196, .Type = stBit, .Bit = sb0, .ReadOnlyAddr = 258, .ReadOnlyBit = sb5, .Default = 1},
    {.Name = "KVCheckBox15", .Class = ccCheckBox, .Panel = "pnlPin",
     .Caption = u"ПИН из четырех цифр", .Hint = u"Использовать ПИН-код из четырех цифр",
     .Mem = mlExt, .Addr = 197, .Type = stBit, .Bit = sb7, .Default = 0},
    {.Name = "KVCheckBox3", .Class = ccCheckBox, .Panel = "pnlActuators",
     .Caption = u"Принудительное отпирание дверей",
     .Hint = u"Подавать импульс на отпирание при срабатывании датчика открытия дверей",
     .Mem = mlExt, .Addr = 194, .Type = stBit, .Bit = sb7, .ReadOnlyAddr = 258, .ReadOnlyBit = sb7,
     .Default = 0},
    {.Name = "KVCheckBox4", .Class = ccCheckBox, .Panel = "pnlActuators",
     .Caption = u"Запирание дверей после тревоги",
     .Hint = u"Подавать импульс на запирание после окончания тревоги", .Mem = mlExt, .Addr = 196,
     .Type = stBit, .Bit = sb2, .ReadOnlyAddr = 259, .ReadOnlyBit = sb0, .Default = 0},
    {.Name = "KVCheckBox5", .Class = ccCheckBox, .Panel = "pnlActuators",
     .Caption = u"Двойной импульс на запирание дверей",
     .Hint = u"Длина первого импульса равна времни отпирания", .Mem = mlExt, .Addr = 193,
     .Type = stBit, .Bit = sb2, .ReadOnlyAddr = 259, .ReadOnlyBit = sb1, .Default = 0},
    {.Name = "KVCheckBox6", .Class = ccCheckBox, .Panel = "pnlActuators",
     .Caption = u"Отпирать капот при запуске двигателя",
     .Hint = u"Подавать импульс на отпирание при дистанционном запуске", .Mem = mlExt, .Addr = 197,
     .Type = stBit, .Bit = sb2, .ReadOnlyAddr = 269, .ReadOnlyBit = sb4, .Default = 1},
    {.Name = "KVCheckBox12", .Class = ccCheckBox, .Panel = "pnlActuators",
     .Caption = u"Отпирание дверей при включении турбо-таймера",
     .Hint = u"Подавать импульс на отпирание дверей при включении ТТ", .Mem = mlExt, .Addr = 196,
     .Type = stBit, .Bit = sb4, .ReadOnlyAddr = 261, .ReadOnlyBit = sb2, .Default = 0},
    {.Name = "KVCheckBox17", .Class = ccCheckBox, .Panel = "pnlActuators",
     .Caption = u"Отпирать замок капота при выключении иммобилайзера",
     .Hint = u"Запрещает алогиритму \"Отпирание замка капота\" отпирать его при снятии с охраны",
     .Mem = mlExt, .Addr = 192, .Type = stBit, .Bit = sb4, .Default = 0},
    {.Name = "KVCheckBox8", .Class = ccCheckBox, .Panel = "pnlNetwork",
     .Caption = u"Задержка тревоги по дверям, багажнику и датчикам (Slave)",
     .Hint = u"Тревога откладывается на полторы секунды после срабатывания", .Mem = mlExt,
     .Addr = 197, .Type = stBit, .Bit = sb1, .ReadOnlyAddr = 269, .ReadOnlyBit = sb3, .Default = 0},
    {.Name = "KVCheckBox9", .Class = ccCheckBox, .Panel = "pnlNetwork",
     .Caption = u"Управление поворотниками при постановке/снятии (Slave)",
     .Hint = u"Разрешает световые сигналы системы при управлении штатным брелком", .Mem = mlExt,
     .Addr = 197, .Type = stBit, .Bit = sb4, .ReadOnlyAddr = 269, .ReadOnlyBit = sb7, .Default = 0},
    {.Name = "KVCheckBox10", .Class = ccCheckBox, .Panel = "pnlNetwork",
     .Caption = u"Управление замками дверей при постановке/снятии (Slave)",
     .Hint = u"Разрешает системе подавать импульсы на замки дверей при управлении штатным брелком",
     .Mem = mlExt, .Addr = 197, .Type = stBit, .Bit = sb5, .ReadOnlyAddr = 269, .ReadOnlyBit = sb6,
     .Default = 0},
    {.Name = "KVCheckBox11", .Class = ccCheckBox, .Panel = "pnlNetwork",
     .Caption = u"Проверять наличие метки при снятии (Slave)",
     .Hint = u"Игнорировать команду снятия с охраны штатным брелком при отсутствии сигналов метки",
     .Mem = mlExt, .Addr = 197, .Type = stBit, .Bit = sb0, .ReadOnlyAddr = 269, .ReadOnlyBit = sb3,
     .Default = 0},
    {.Name = "KVCheckBox19", .Class = ccCheckBox, .Panel = "pnlNetwork",
     .Caption = u"Не ставить в охрану с работающим двигателем", .Mem = mlExt, .Addr = 192,
     .Type = stBit, .Bit = sb7, .Default = 0},
    {.Name = "KVData1", .Class = ccData, .Mem = mlExt, .Addr = 212, .Type = stArray, .MaxVal = 2,
     .OnLoad = "KVData1Load", .OnStore = "KVData1Store", .OnSetDefault = "KVData1SetDefaultState",
     .Control = "PIN"},
};
// clang-format on

// A digit the edit has not got yet.
constexpr char16_t Blank = u'_';

} // namespace

TMainOptions::TMainOptions(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress), pin_(new QLineEdit)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("PINRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QString::fromUtf16(u"ПИН:"), row);
    label->setBuddy(pin_);
    layout->addWidget(label);
    pin_->setParent(row);
    pin_->setObjectName(QStringLiteral("PIN"));
    // Four digits shown as two pairs.
    pin_->setInputMask(QStringLiteral("99-99;_"));
    pin_->setMaximumWidth(pin_->fontMetrics().horizontalAdvance(QStringLiteral("00-000")) + 16);
    layout->addWidget(pin_);
    layout->addStretch(1);
    connect(pin_, &QLineEdit::textEdited, this, &TMainOptions::PinEdited);

    handlers_.Add<TNotifyEvent>("KVTrackBar1Change", ValueLabelList(CutOffDelays()));
    handlers_.Add<TLoadDataEvent>(
        "KVData1Load", [this](QObject *, std::uint8_t src, int index) { PinLoad(src, index); });
    handlers_.Add<TStoreDataEvent>("KVData1Store", [this](QObject *, std::uint8_t &value,
                                                          int index) { PinStore(value, index); });
    handlers_.Add<TSetDefaultEvent>(
        "KVData1SetDefaultState",
        [this](QObject *, std::uint8_t &value, int index) { PinDefault(value, index); });
    TPageBuilder builder(*this, handlers_);
    builder.Build(Panels, Controls);
    pinData_ = qobject_cast<TKVData *>(builder.Component("KVData1"));
}

QString TMainOptions::PinDigits() const
{
    QString digits = pin_->displayText();
    digits.remove(QLatin1Char('-'));
    digits.replace(QLatin1Char(' '), QChar(Blank));
    return digits;
}

void TMainOptions::ShowPin(const QString &digits)
{
    const int cursor = pin_->cursorPosition();
    pin_->setText(digits.left(2) + QLatin1Char('-') + digits.mid(2, 2));
    pin_->setCursorPosition(cursor);
}

void TMainOptions::PinLoad(std::uint8_t src, int index)
{
    ShowPin(pin::WithByte(PinDigits(), index, src));
}

void TMainOptions::PinStore(std::uint8_t &value, int index)
{
    // Part of a code with the rest made up would lock the owner out: the store fails instead,
    // and nothing of the memory is written.
    const auto byte = pin::ByteOfDigits(PinDigits(), index);
    if (!byte) throw EComp(QString::fromUtf16(u"ПИН-код должен состоять из четырех цифр"));
    value = *byte;
}

void TMainOptions::PinDefault(std::uint8_t &value, int index)
{
    value = pin::FactoryByte;
    ShowPin(pin::WithByte(PinDigits(), index, value));
}

void TMainOptions::PinEdited()
{
    const QString digits = PinDigits();
    const QString fixed = pin::WithoutZeros(digits);
    if (fixed != digits) ShowPin(fixed);
    if (pinData_) {
        if (TBaseDeviceMemoryItem *mem = pinData_->GetMem()) mem->SetModified(true);
    }
}

} // namespace korvan
