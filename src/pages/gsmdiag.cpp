/*
 * Builds the GSM diagnostics page: a fixed 5x2 measurement grid with a progress bar over the
 * signal row, the restart and charge buttons, the table-built lamps and a read-only event log.
 * Data arrives through named handlers added to handlers_ before TPageBuilder builds the table.
 * Measurement bytes are stored by index and shown when index 5 arrives; log bytes are collected
 * and formatted when the last one arrives. The ask timer runs only between Activate and Deactivate
 * while the module is available. ModuleAvailability stops it and blanks the view, and ApplyVariant
 * re-applies the pager restrictions after each activation, enable event and variant change.
 */
#include "gsmdiag.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "bound/controls/boundevents.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabel.h"
#include "catalogue/gsmtexts.h"
#include "catalogue/pagetables.h"
#include "lampimages.h"
#include "shell/frame/kvpanel.h"
#include "shell/frame/pagebuilder.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

namespace korvan {

namespace {

constexpr std::uint8_t CmdRestart = 0;
constexpr std::uint8_t CmdMeasure = 40;
constexpr std::uint8_t CmdCharge = 69;

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// bar_ is a child of the grid's viewport, so PlaceBar positions it in viewport coordinates over
// cell (4, 1). The two restart buttons are created without a parent and moved into the button row
// below.
TGSMDiag::TGSMDiag(QWidget *owner, std::uint8_t deviceAddress)
    : TGsmPage(owner, deviceAddress), askTimer_(new QTimer(this)),
      grid_(new QTableWidget(5, 2, this)), bar_(new QProgressBar(grid_->viewport())),
      log_(new QPlainTextEdit(this)), signal_(new QPushButton(this)),
      charge_(new QPushButton(this)), restartModem_(new QPushButton),
      restartModule_(new QPushButton)
{
    askTimer_->setObjectName(QStringLiteral("tmAsk"));
    askTimer_->setInterval(AskPeriodMs);
    connect(askTimer_, &QTimer::timeout, this, &TGSMDiag::Ask);

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("ModemButtons"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    restartModem_->setParent(buttons);
    restartModem_->setObjectName(QStringLiteral("Button2"));
    restartModem_->setText(U(u"Перезапуск модема"));
    restartModule_->setParent(buttons);
    restartModule_->setObjectName(QStringLiteral("Button3"));
    restartModule_->setText(U(u"Перезапуск GSM-модуля"));
    row->addWidget(restartModem_);
    row->addWidget(restartModule_);
    row->addStretch(1);
    // Both restarts send CmdRestart at once and differ only in their single data byte.
    connect(restartModem_, &QPushButton::clicked, this,
            [this] { Command(CmdRestart, {0x40}, TSend::Now); });
    connect(restartModule_, &QPushButton::clicked, this,
            [this] { Command(CmdRestart, {0x80}, TSend::Now); });

    grid_->setObjectName(QStringLiteral("sgControl"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every cell gets an item here, so the rest of the file calls item() without null checks.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c)
            grid_->setItem(r, c, new QTableWidgetItem);
    // The height fits all five rows plus the frames, so with both scroll bars off every row stays
    // visible.
    grid_->setFixedHeight(grid_->verticalHeader()->length() + 2 * grid_->frameWidth() + 2);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, gsm::SignalBarMax);
    bar_->setTextVisible(false);
    // The bar stays hidden until a known measurement says to show it.
    bar_->hide();

    signal_->setObjectName(QStringLiteral("Button1"));
    signal_->setText(U(u"Нажмите и удерживайте,  чтобы видеть уровень сигнала"));
    // These only set a flag; Ask reads it on the next timer tick.
    connect(signal_, &QPushButton::pressed, this, [this] { signalHeld_ = true; });
    connect(signal_, &QPushButton::released, this, [this] { signalHeld_ = false; });
    charge_->setObjectName(QStringLiteral("Button4"));
    charge_->setText(U(u"Включить\\выключить заряд батареи"));
    connect(charge_, &QPushButton::clicked, this,
            [this] { Command(CmdCharge, {}, TSend::Answer); });

    log_->setObjectName(QStringLiteral("mLog"));
    log_->setReadOnly(true);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_->setMinimumHeight(200);

    handlers_.Add<TLoadDataEvent>(
        "KVData2Load", [this](QObject *sender, std::uint8_t src, int i) {
            // The refresh's zeroes are no measurements: the module sends them whole.
            const auto *data = qobject_cast<const TKVData *>(sender);
            // A sender that is not a TKVData counts as received data.
            MeasurementsLoad(src, i, !data || data->Received());
        });
    handlers_.Add<TOnSetEnableEvent>("KVData2SetEnableEvent", [this](QObject *, bool on) {
        // An enable while the module is offline still leaves everything disabled. ApplyVariant
        // runs afterwards so this blanket enable does not undo the pager's restrictions.
        on = on && moduleAvailable_;
        grid_->setEnabled(on);
        for (QPushButton *b : {signal_, charge_, restartModem_, restartModule_})
            b->setEnabled(on);
        for (int i = 0; i < 8; ++i)
            if (lamps_[std::size_t(i)]) lamps_[std::size_t(i)]->setEnabled(on);
        ApplyVariant();
    });
    handlers_.Add<TLoadDataEvent>("KVData3Load",
                                  [this](QObject *, std::uint8_t src, int i) { LogLoad(src, i); });

    TPageBuilder builder(*this, handlers_);
    builder.Build(GSMDiagTable());
    // Lamps: 0 a dark lamp, 1 a green one, 2 a red one.
    const QList<QPixmap> images =
        LampImages({QColor(0x80, 0x80, 0x80), QColor(0x30, 0xC0, 0x40), QColor(0xE0, 0x30, 0x20)});
    // KVLabel1..10 go to slots 0..9. Lamps 1 and 4 get 2 as the second argument and the rest get
    // 1, which pick the red and green entries of images.
    for (int i = 1; i <= 10; ++i) {
        auto *lamp = qobject_cast<TKVLabel *>(builder.Component("KVLabel" + std::to_string(i)));
        lamp->SetImages(images, i == 1 || i == 4 ? 2 : 1);
        lamps_[std::size_t(i - 1)] = lamp;
    }
    // measuredKnown_ is still false here, so this shows the labels with empty values.
    ShowMeasurements();
}

void TGSMDiag::AfterCreate()
{
    TGsmPage::AfterCreate();
    // "Контроль" starts collapsed.
    if (TCategoryPanels *categories = CategoryPanels(); categories && categories->Count() > 1)
        categories->Category(1)->SetCollapsed(true);
}

QString TGSMDiag::Cell(int row, int column) const
{
    QTableWidgetItem *item = grid_->item(row, column);
    // Returns an empty string for a cell without an item, such as one outside the grid.
    return item ? item->text() : QString();
}

void TGSMDiag::MeasurementsLoad(std::uint8_t src, int index, bool received)
{
    // Bytes are dropped while offline, so no stale values are shown after a disconnect.
    if (!moduleAvailable_) return;
    measured_[std::size_t(index)] = src;
    // Index 5 is the last of the six bytes, so the grid redraws once per full set, and only if the
    // data counted as received.
    if (index == 5) {
        measuredKnown_ = received;
        ShowMeasurements();
    }
}

void TGSMDiag::ShowMeasurements()
{
    const bool pager = Pager();
    grid_->item(0, 0)->setText(U(u"Температура модуля"));
    grid_->item(1, 0)->setText(U(u"Напряжение \"+12В\""));
    // The pager variant relabels rows 2 and 3, which is why VariantChanged redraws the grid.
    grid_->item(2, 0)->setText(pager ? U(u"Напряжение батареи (только в GSM-модуле)")
                                     : U(u"Напряжение батареи"));
    grid_->item(3, 0)->setText(pager ? U(u"Ток заряда (только в GSM-модуле)") : U(u"Ток заряда"));
    grid_->item(4, 0)->setText(U(u"Уровень сигнала"));
    if (!measuredKnown_) {
        for (int r = 0; r < grid_->rowCount(); ++r)
            grid_->item(r, 1)->setText(QString());
        bar_->hide();
        return;
    }
    const auto &b = measured_;
    grid_->item(0, 1)->setText(gsm::ModuleTemperatureText(b[0]));
    grid_->item(1, 1)->setText(gsm::SupplyText(b[1]));
    grid_->item(2, 1)->setText(gsm::BatteryText(b[2], pager));
    grid_->item(3, 1)->setText(gsm::ChargeCurrentText(b[3], pager));
    grid_->item(4, 1)->setText(gsm::SignalText(b[4]));
    bar_->setValue(gsm::SignalBarPosition(b[4]));
    bar_->setVisible(gsm::SignalBarVisible(b[4]));
    PlaceBar();
}

void TGSMDiag::PlaceBar()
{
    const int w = grid_->viewport()->width();
    // Column 0 takes all but 64 pixels when that leaves it more than 64, otherwise half. A
    // 300-pixel viewport gives 236 and 64; a 100-pixel one gives 50 and 50.
    grid_->setColumnWidth(0, w - 64 > 64 ? w - 64 : w / 2);
    grid_->setColumnWidth(1, w - grid_->columnWidth(0));
    const QRect cell = grid_->visualRect(grid_->model()->index(4, 1));
    // The bar sits 1 pixel in from the left and 4 from the top, and is 7 pixels shorter than the
    // cell.
    bar_->setGeometry(cell.left() + 1, cell.top() + 4, cell.width(), cell.height() - 7);
}

void TGSMDiag::resizeEvent(QResizeEvent *event)
{
    TGsmPage::resizeEvent(event);
    // The viewport width has changed, so the column widths and the bar are recomputed.
    PlaceBar();
}

void TGSMDiag::LogLoad(std::uint8_t src, int index)
{
    logBytes_[std::size_t(index)] = src;
    // Index 0 starts a new log, so the old text is cleared and nothing shows until the last byte
    // arrives.
    if (index == 0) log_->clear();
    if (index != gsm::LogBytes - 1) return;
    // The whole log has arrived.
    const gsm::TEventLog log = gsm::FormatEventLog(logBytes_);
    log_->setPlainText(log.Lines.join(QLatin1Char('\n')));
}

void TGSMDiag::Ask()
{
    // The first request after showing (and any while the signal button is held) asks for the
    // signal level; the first one counts as done only once it went out.
    const bool full = firstAsk_ || signalHeld_;
    // firstAsk_ is cleared only when Poll reports the request went out, so a failed first request
    // asks for the signal again on the next tick.
    if (Poll(CmdMeasure, {std::uint8_t(full ? 1 : 0)})) firstAsk_ = false;
}

void TGSMDiag::Activate()
{
    TGsmPage::Activate();
    ApplyVariant();
    // Each activation re-arms the first, full request. If the module is offline the timer stays
    // stopped.
    firstAsk_ = true;
    if (moduleAvailable_) askTimer_->start();
}

void TGSMDiag::ModuleAvailability(std::uint8_t address, bool available)
{
    // Reports for other module addresses are ignored.
    if (address != Address) return;
    moduleAvailable_ = available;
    // Coming back online only records the flag. The timer restarts on the next Activate, and
    // controls return through the enable handler.
    if (available) return;
    askTimer_->stop();
    signalHeld_ = false;
    measuredKnown_ = false;
    ShowMeasurements();
    for (TKVLabel *lamp : lamps_)
        if (lamp) lamp->SetActive(false);
    grid_->setEnabled(false);
    for (QPushButton *b : {signal_, charge_, restartModem_, restartModule_})
        b->setEnabled(false);
    log_->setEnabled(false);
}

void TGSMDiag::Deactivate()
{
    TGsmPage::Deactivate();
    askTimer_->stop();
}

void TGSMDiag::VariantChanged(bool)
{
    ApplyVariant();
    ShowMeasurements();
}

void TGSMDiag::ApplyVariant()
{
    const bool pager = Pager();
    // The pager variant has no heating, battery or inputs, and no event log.
    for (int i : {1, 2, 3, 4, 9, 10}) {
        TKVLabel *lamp = lamps_[std::size_t(i - 1)];
        if (!lamp) continue;
        lamp->setVisible(!pager);
        if (pager) lamp->setEnabled(false);
    }
    if (pager) charge_->setEnabled(false);
    log_->setVisible(!pager);
    log_->setEnabled(!pager && moduleAvailable_);
    if (QWidget *panel = log_->parentWidget()) {
        // The panel is re-enabled only when its parent is enabled, so the variant never enables
        // anything inside a disabled area.
        if (pager)
            panel->setEnabled(false);
        else if (!panel->isEnabled() && panel->parentWidget() && panel->parentWidget()->isEnabled())
            panel->setEnabled(true);
    }
}

} // namespace korvan
