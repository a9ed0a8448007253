#include "indicatorform.h"

#include <QToolBar>

#include "bound/controls/kvdata.h"
#include "buslink/lanmsg.h"
#include "lampbutton.h"

namespace korvan {

namespace {

struct TLampDef
{
    int Tag;
    const char16_t *Hint;
};

// Outputs first, then the inputs.
constexpr TLampDef OutputLamps[] = {
    {65, u"Левый борт"},
    {66, u"Правый борт"},
    {67, u"Запирание замков дверей"},
    {68, u"Отпирание замков дверей"},
    {69, u"Звуковые сигналы"},
    {70, u"Пейджер"},
    {71, u"Отпирание замка багажника"},
    {72, u"Блокировка №1"},
    {73, u"Блокировка №2"},
    {74, u"Управление стеклоподъемниками"},
    {75, u"Включение поддержки зажигания"},
    {76, u"Включение реле стартера"},
    {78, u"Запирание замка капота"},
    {79, u"Отпирание замка капота"},
    {80, u"Отпирание дверей пассажиров"},
    {81, u"Программа №1"},
    {82, u"Программа №2"},
    {83, u"Программа №3"},
    {84, u"Программа №4"},
    {85, u"Программа №5"},
    {86, u"Программа №6"},
    {87, u"Программа №7"},
    {88, u"Программа №8"},
};

constexpr TLampDef InputLamps[] = {
    {0, u"Датчик открытия дверей"},     {1, u"Датчик открытия багажника"},
    {2, u"Датчик открытия капота"},     {3, u"Датчик включения зажигания"},
    {4, u"Кнопка ввода ПИН-кода"},      {6, u"Датчик положения ПАРК/ручник"},
    {7, u"Датчик заряда аккумулятора"}, {8, u"Кнопка управления центральным замком"},
    {9, u"Сигнал снятия с охраны"},     {10, u"Сигнал включения защиты от захвата"},
};

} // namespace

TIndicatorForm::TIndicatorForm(QWidget *parent)
    : QDockWidget(QStringLiteral("Индикатор"), parent), toolBar_(new QToolBar(this)),
      data_(new TKVData(this))
{
    setObjectName(QStringLiteral("IndicatorForm"));
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setOrientation(Qt::Vertical);
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);

    auto addLamps = [this](const auto &defs) {
        for (const TLampDef &def : defs) {
            auto *lamp = new TLampButton(def.Tag, QString::fromUtf16(def.Hint), toolBar_);
            toolBar_->addWidget(lamp);
            lamps_.append(lamp);
        }
    };
    addLamps(OutputLamps);
    QAction *divider = toolBar_->addSeparator();
    divider->setObjectName(QStringLiteral("tbDivider"));
    divider->setData(DividerTag);
    addLamps(InputLamps);
    setWidget(toolBar_);

    data_->setObjectName(QStringLiteral("KVData1"));
    data_->SetLanAddr(AddrMain);
    data_->SetMemID(mlMsg);
    data_->SetAddr(0);
    data_->SetDataType(stArray);
    data_->SetMaxVal(127);
    data_->SetControl(toolBar_);
    data_->OnLoad = [this](QObject *, std::uint8_t value, int index) { LampUpdate(value, index); };
}

TLampButton *TIndicatorForm::LampByTag(int tag) const
{
    for (TLampButton *lamp : lamps_)
        if (lamp->Tag() == tag) return lamp;
    return nullptr;
}

void TIndicatorForm::LampUpdate(std::uint8_t value, int index)
{
    if (TLampButton *lamp = LampByTag(index)) lamp->SetLit(value != 0);
}

} // namespace korvan
