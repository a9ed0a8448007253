/*
 * Builds the settings dialog as five categories of a category list and copies TFuncValues into its
 * controls (Load) and back (Apply). Load fills the port lists with the current port first and
 * selects it. Apply writes the values back, pushes the new colours to the modules window and the
 * log callback, runs the default-layout callback once and hands a non-empty port to the adapter.
 * Each colour box is looked up by its object name, so a colour index without a box keeps its
 * stored value.
 */
#include "funcform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

#include "buslink/adapter.h"
#include "buslink/bootloader.h"
#include "colorbox.h"
#include "elementsform.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

namespace korvan {

namespace {

// One log colour box: Index is both the colour index in TFuncValues::Colors and the suffix of the
// box's name.
struct TLogColorDef
{
    int Index;
    const char16_t *Caption;
};

constexpr TLogColorDef LogColors[] = {
    {2, u"Главный модуль"}, {3, u"GSM"},          {4, u"Slave-модуль"}, {14, u"Validator"},
    {20, u"Датчик удара"},  {21, u"МВ датчик 1"}, {22, u"МВ датчик 2"}, {23, u"Датчик наклона"},
};

// Load and Apply find colour boxes by this name; for example, index 20 gives cbColor20.
QString ColorBoxName(int index)
{
    return QStringLiteral("cbColor%1").arg(index);
}

// Returns a fresh panel and, through the reference, its vertical layout for the caller to fill.
QWidget *Panel(QVBoxLayout *&layout)
{
    auto *panel = new QWidget;
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 6, 12, 8);
    layout->setSpacing(4);
    return panel;
}

// Runs when the scope ends, also by an exception.
template <class F> struct TFinally
{
    F Fn;
    ~TFinally() { Fn(); }
};
// The deduction guide lets TFinally{lambda} be written without naming the lambda's type.
template <class F> TFinally(F) -> TFinally<F>;

} // namespace

// Child widgets created here without a parent are reparented when their layouts are set on panels
// or on the dialog.
TFuncForm::TFuncForm(TAdapter *adapter, QWidget *parent)
    : QDialog(parent), adapter_(adapter), categories_(new TCategoryPanels(this)),
      saveLayout_(new QCheckBox(QStringLiteral("Сохранять размеры и положение"))),
      defaultLayout_(new QCheckBox(QStringLiteral("Вернуть стандартное расположение "))),
      dataLost_(new QCheckBox(QStringLiteral("Предупреждать о несохраненных данных"))),
      port_(new QComboBox), bootPort_(new QComboBox), updateHost_(new QLineEdit),
      updateUser_(new QLineEdit), updatePassword_(new QLineEdit),
      updateUseHttp_(new QCheckBox(QStringLiteral("Без шифрования (HTTP)"))),
      updateVersionFile_(new QLineEdit), updatePage_(new QLineEdit),
      updateTimeout_(new QSpinBox), ok_(new QPushButton(QStringLiteral("ОК"), this)),
      cancel_(new QPushButton(QStringLiteral("Отменить"), this)),
      help_(new QPushButton(QStringLiteral("Справка"), this))
{
    setObjectName(QStringLiteral("FuncForm"));
    setWindowTitle(QStringLiteral("Свойства программы"));
    setProperty("helpContext", HelpContext);
    setModal(true);
    categories_->setObjectName(QStringLiteral("Categories"));
    categories_->SetOptions(TCategoryPanels::coGradientFill | TCategoryPanels::coShowCaptions |
                            TCategoryPanels::coBoldCaptions | TCategoryPanels::coPlusMinus);

    QVBoxLayout *layout = nullptr;
    QWidget *panel = Panel(layout);
    saveLayout_->setObjectName(QStringLiteral("cbSaveLayout"));
    defaultLayout_->setObjectName(QStringLiteral("cbDefaultLayout"));
    dataLost_->setObjectName(QStringLiteral("cbDataLostNotification"));
    layout->addWidget(saveLayout_);
    layout->addWidget(defaultLayout_);
    layout->addWidget(dataLost_);
    // Categories appear in the order they are added.
    categories_->AddCategory(QStringLiteral("Размеры и положение"), panel);

    panel = Panel(layout);
    auto *portRow = new QHBoxLayout;
    auto *portLabel = new QLabel(QStringLiteral("Порт:"));
    port_->setObjectName(QStringLiteral("cbPort"));
    // Editable with NoInsert: the user may type a port that is not listed, and the typed text is
    // read back as currentText without being added to the list.
    port_->setEditable(true);
    port_->setInsertPolicy(QComboBox::NoInsert);
    port_->setMinimumContentsLength(24);
    portLabel->setBuddy(port_);
    portRow->addWidget(portLabel);
    portRow->addWidget(port_, 1);
    layout->addLayout(portRow);
    auto *bootRow = new QHBoxLayout;
    auto *bootLabel = new QLabel(QStringLiteral("Порт загрузчика:"));
    bootPort_->setObjectName(QStringLiteral("cbBootPort"));
    bootPort_->setEditable(true);
    bootPort_->setInsertPolicy(QComboBox::NoInsert);
    bootPort_->setMinimumContentsLength(24);
    bootPort_->setToolTip(QStringLiteral("Адаптер загрузчика модуля для записи ПО"));
    bootLabel->setBuddy(bootPort_);
    bootRow->addWidget(bootLabel);
    bootRow->addWidget(bootPort_, 1);
    layout->addLayout(bootRow);
    categories_->AddCategory(QStringLiteral("Настройки сети"), panel);

    panel = Panel(layout);
    auto *update = new QFormLayout;
    // Sets the object name used to find the field and adds it, with its caption, as a form row.
    const auto field = [update](QWidget *widget, const char *name, const QString &caption) {
        widget->setObjectName(QLatin1String(name));
        update->addRow(caption, widget);
    };
    updateHost_->setPlaceholderText(QStringLiteral("сервер[:порт]"));
    field(updateHost_, "edUpdateHost", QStringLiteral("Сервер:"));
    field(updateUser_, "edUpdateUser", QStringLiteral("Пользователь:"));
    updatePassword_->setEchoMode(QLineEdit::Password);
    field(updatePassword_, "edUpdatePassword", QStringLiteral("Пароль:"));
    updateUseHttp_->setObjectName(QStringLiteral("cbUpdateUseHttp"));
    update->addRow(updateUseHttp_);
    field(updateVersionFile_, "edUpdateVersionFile", QStringLiteral("Файл версии:"));
    field(updatePage_, "edUpdatePage", QStringLiteral("Страница загрузки:"));
    // The range is in seconds; Load rounds milliseconds up into it.
    updateTimeout_->setRange(1, 600);
    updateTimeout_->setSuffix(QStringLiteral(" с"));
    field(updateTimeout_, "seUpdateTimeout", QStringLiteral("Ожидание ответа:"));
    layout->addLayout(update);
    categories_->AddCategory(QStringLiteral("Проверка обновлений"), panel);

    auto addBox = [](QVBoxLayout *to, const QString &caption, const QString &name) {
        auto *box = new TColorBox(caption);
        box->setObjectName(name);
        to->addWidget(box);
        return box;
    };
    panel = Panel(layout);
    // The general colour box is reached only by its name through ColorBox(0); no member points to
    // it.
    addBox(layout, QStringLiteral("Общий фон"), ColorBoxName(0));
    moduleName_ =
        addBox(layout, QStringLiteral("Названия модулей"), QStringLiteral("cbModuleNameColor"));
    moduleNameGr_ =
        addBox(layout, QStringLiteral("Градиент названий"), QStringLiteral("cbModuleNameGrColor"));
    logHeader_ =
        addBox(layout, QStringLiteral("Заголовок журнала"), QStringLiteral("cbLogHeaderColor"));
    categories_->AddCategory(QStringLiteral("Цвета разичных элементов"), panel);

    panel = Panel(layout);
    // One box per LogColors entry, named by its colour index.
    for (const TLogColorDef &def : LogColors)
        addBox(layout, QString::fromUtf16(def.Caption), ColorBoxName(def.Index));
    categories_->AddCategory(QStringLiteral("Цвета сообщений в журнале"), panel);

    ok_->setObjectName(QStringLiteral("btOk"));
    // As the default button, it accepts the dialog on Enter.
    ok_->setDefault(true);
    cancel_->setObjectName(QStringLiteral("btCancel"));
    help_->setObjectName(QStringLiteral("btHelp"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The help button does not close the dialog; it only emits helpRequested.
    connect(help_, &QPushButton::clicked, this, &TFuncForm::helpRequested);

    auto *bar = new QHBoxLayout;
    bar->addWidget(help_);
    bar->addStretch(1);
    bar->addWidget(ok_);
    bar->addWidget(cancel_);
    auto *main = new QVBoxLayout(this);
    main->addWidget(categories_, 1);
    main->addLayout(bar);
    resize(400, 560);
}

TColorBox *TFuncForm::ColorBox(int index) const
{
    // Looked up by name on each call, so an index without a box returns nullptr.
    return findChild<TColorBox *>(ColorBoxName(index));
}

QStringList TFuncForm::PortChoices(const QString &current)
{
    QStringList choices;
    auto add = [&choices](const QString &name) {
        // Empty names and repeats are dropped, so the first occurrence keeps its place.
        if (!name.isEmpty() && !choices.contains(name)) choices.append(name);
    };
    // The current port comes first so that Load's setCurrentIndex(0) shows it; when current is
    // empty, the default adapter description comes first instead.
    add(current);
    add(QString::fromLatin1(TAdapter::DefaultDescription));
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        add(info.systemLocation());
    // sim is always offered last, even when no serial port is found.
    add(QStringLiteral("sim"));
    return choices;
}

QStringList TFuncForm::BootPortChoices(const QString &current)
{
    QStringList choices;
    auto add = [&choices](const QString &name) {
        if (!name.isEmpty() && !choices.contains(name)) choices.append(name);
    };
    add(current);
    // Unlike the adapter list, this list offers no simulated entry.
    add(QString::fromLatin1(BootDefaultDescription));
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        add(info.systemLocation());
    return choices;
}

void TFuncForm::Load(const TFuncValues &values)
{
    saveLayout_->setChecked(values.SaveLayout);
    // The default-layout switch always starts unchecked, so it acts only on the Apply where it was
    // checked.
    defaultLayout_->setChecked(false);
    // Indexes with no box leave their stored colours untouched, both here and in Apply.
    for (int i = 0; i < TFuncValues::ColorCount; ++i)
        if (TColorBox *box = ColorBox(i)) box->SetValue(values.Colors[static_cast<std::size_t>(i)]);
    moduleName_->SetValue(values.ModuleNameColor);
    moduleNameGr_->SetValue(values.ModuleNameGrColor);
    logHeader_->SetValue(values.LogHeaderColor);
    // The port in use is what the adapter was given; the option only says what to use next.
    const QString current = adapter_ ? adapter_->Description() : values.PortName;
    port_->clear();
    port_->addItems(PortChoices(current));
    // Index 0 is the adapter's current description, or the stored port when there is no adapter.
    port_->setCurrentIndex(0);
    dataLost_->setChecked(values.DataLostNotification);
    bootPort_->clear();
    bootPort_->addItems(BootPortChoices(values.BootPortName));
    bootPort_->setCurrentIndex(0);
    updateHost_->setText(values.Update.Host);
    updateUser_->setText(values.Update.User);
    updatePassword_->setText(values.Update.Password);
    updateUseHttp_->setChecked(values.Update.UseHttp);
    updateVersionFile_->setText(values.Update.VersionFile);
    updatePage_->setText(values.Update.Page);
    // Rounded up to whole seconds: 1500 ms shows as 2, and 0 gives 0, which the spin box raises to
    // its minimum of 1.
    updateTimeout_->setValue((values.Update.TimeoutMs + 999) / 1000);
}

void TFuncForm::Apply(TFuncValues &values)
{
    values.SaveLayout = saveLayout_->isChecked();
    for (int i = 0; i < TFuncValues::ColorCount; ++i)
        if (const TColorBox *box = ColorBox(i))
            values.Colors[static_cast<std::size_t>(i)] = box->Value();
    values.ModuleNameColor = moduleName_->Value();
    values.ModuleNameGrColor = moduleNameGr_->Value();
    if (elements_) {
        // Recolours the modules window immediately when one was given.
        elements_->SetCategoryColors(TColorBox::ToColor(values.ModuleNameColor),
                                     TColorBox::ToColor(values.ModuleNameGrColor));
    }
    values.LogHeaderColor = logHeader_->Value();
    // The log header colour goes to the callback on every Apply, whether it changed or not.
    if (OnLogHeaderColor) OnLogHeaderColor(values.LogHeaderColor);
    if (defaultLayout_->isChecked()) {
        // Applied once: the box is cleared whether or not the layout could be restored.
        TFinally uncheck{[this] { defaultLayout_->setChecked(false); }};
        // The callback runs before the port and update fields are copied into values.
        if (OnDefaultLayout) OnDefaultLayout();
    }
    // An empty entry would leave the program without any adapter; keep the one in use.
    const QString port = port_->currentText().trimmed();
    if (!port.isEmpty()) {
        values.PortName = port;
        // The adapter gets the port on every Apply, even when the port is unchanged.
        if (adapter_) adapter_->SetDescription(port);
    }
    values.DataLostNotification = dataLost_->isChecked();
    // As with the adapter, an empty entry keeps the loader's port as it was.
    const QString bootPort = bootPort_->currentText().trimmed();
    if (!bootPort.isEmpty()) values.BootPortName = bootPort;
    values.Update.Host = updateHost_->text().trimmed();
    // User name and password are kept untrimmed; only the host is trimmed.
    values.Update.User = updateUser_->text();
    values.Update.Password = updatePassword_->text();
    values.Update.UseHttp = updateUseHttp_->isChecked();
    // Empty file and page names fall back to the defaults the check knows.
    if (!updateVersionFile_->text().trimmed().isEmpty())
        values.Update.VersionFile = updateVersionFile_->text().trimmed();
    if (!updatePage_->text().trimmed().isEmpty())
        values.Update.Page = updatePage_->text().trimmed();
    // Whole seconds are converted back to milliseconds, so a stored 1500 ms comes back as 2000
    // after OK.
    values.Update.TimeoutMs = updateTimeout_->value() * 1000;
}

} // namespace korvan
