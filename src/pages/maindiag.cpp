/*
 * Builds the main unit's diagnostics page. A hand-made row holds the production date label, the
 * read-only installation date and two hidden clock buttons. The table-driven components follow,
 * built by TPageBuilder with the handlers registered before it. Each date arrives as two loads:
 * the byte at index 0 is held until the byte at index 1 comes, and only then is the date composed
 * and shown. The clock buttons send through the adapter singleton, with the time source and the
 * confirmation replaceable through Now and OnConfirm.
 */
#include "maindiag.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "bound/controls/kvmemo.h"
#include "buslink/adapter.h"
#include "buslink/lanmsg.h"
#include "catalogue/moduledate.h"
#include "catalogue/pagetables.h"
#include "monitor/decodertables.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

// Both SetClock and AskClock use this command; they differ in data and in the request flag.
constexpr std::uint8_t CmdClock = 116;

// Same format as the installation editor's display format.
QString DateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TMainDiag::TMainDiag(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress), production_(new QLabel),
      installation_(new TUnreadEdit<QDateEdit>), setClock_(new QPushButton),
      askClock_(new QPushButton)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("DatesRow"));
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    // Stretching the empty third column keeps the captions and values packed on the left.
    grid->setColumnStretch(2, 1);

    auto *productionCaption = new QLabel(QString::fromUtf16(u"Дата выпуска:"), row);
    production_->setParent(row);
    production_->setObjectName(QStringLiteral("lblMainProduction"));
    productionCaption->setBuddy(production_);
    grid->addWidget(productionCaption, 0, 0);
    grid->addWidget(production_, 0, 1);

    auto *installationCaption = new QLabel(QString::fromUtf16(u"Дата установки:"), row);
    installation_->setParent(row);
    installation_->setObjectName(QStringLiteral("DateTimePicker1"));
    installation_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Shown, not edited: the module's date is never written from here.
    installation_->setReadOnly(true);
    installation_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    installationCaption->setBuddy(installation_);
    grid->addWidget(installationCaption, 1, 0);
    grid->addWidget(installation_, 1, 1);

    setClock_->setParent(row);
    setClock_->setObjectName(QStringLiteral("Button1"));
    setClock_->setText(QString::fromUtf16(u"Установить время"));
    // Both buttons start hidden; nothing on this page shows them.
    setClock_->setVisible(false);
    connect(setClock_, &QPushButton::clicked, this, &TMainDiag::SetClock);
    askClock_->setParent(row);
    askClock_->setObjectName(QStringLiteral("Button2"));
    askClock_->setText(QString::fromUtf16(u"Узнать время"));
    askClock_->setVisible(false);
    connect(askClock_, &QPushButton::clicked, this, &TMainDiag::AskClock);
    grid->addWidget(setClock_, 2, 0);
    grid->addWidget(askClock_, 2, 1);

    Now = [] { return QDateTime::currentDateTime(); };
    // No is the default button; any answer but Yes cancels the clock setting.
    OnConfirm = [this](const QString &text) {
        return QMessageBox::question(window(), QString::fromUtf16(u"Установить время"), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };

    // A record code without a text gives an empty line.
    handlers_.Add<TLoadStrEvent>(
        "KVMemo1Load", [](QObject *, std::uint8_t src, QString &line) { line = EventList1(src); });
    handlers_.Add<TLoadDataEvent>("KVData1Load", [this](QObject *, std::uint8_t src, int index) {
        ProductionLoad(src, index);
    });
    handlers_.Add<TLoadDataEvent>("KVData2Load", [this](QObject *, std::uint8_t src, int index) {
        InstallationLoad(src, index);
    });
    // The date is the module's own: the default leaves its bytes, and the date shown, as they
    // are.
    handlers_.Add<TSetDefaultEvent>("KVData2SetDefaultState",
                                    [](QObject *, std::uint8_t &, int) {});

    // The builder gets the handlers registered above when it builds the table components.
    TPageBuilder builder(*this, handlers_);
    builder.Build(MainDiagTable());
    // The records are the module's own: emptying one would zero it at the next write.
    for (const char *name : {"KVMemo1", "KVMemo2", "KVMemo3", "KVMemo4"}) {
        if (auto *memo = qobject_cast<TKVMemo *>(builder.Component(name))) memo->setReadOnly(true);
    }
}

void TMainDiag::ProductionLoad(std::uint8_t src, int index)
{
    // Byte 0 is only stored, and indices other than 0 and 1 are ignored. Example: a day byte of
    // 15, then the second byte, gives ModuleDate(15, second byte).
    if (index == 0) {
        productionDay_ = src;
        return;
    }
    if (index != 1) return;
    // No date and an impossible one read alike: never the date shown before.
    const QDate date = ModuleDate(productionDay_, src);
    production_->setText(date.isValid() ? DateText(date) : QString::fromUtf16(u"неизвестна"));
}

void TMainDiag::InstallationLoad(std::uint8_t src, int index)
{
    // Same two-step load as the production date, with its own stored byte.
    if (index == 0) {
        installationDay_ = src;
        return;
    }
    if (index != 1) return;
    const QDate date = ModuleDate(installationDay_, src);
    // A module without a date shows none, never a date of the PC's.
    if (date.isValid())
        installation_->ShowDate(date);
    else
        installation_->Forget();
}

void TMainDiag::SetClock()
{
    TAdapter *adapter = TAdapter::Instance();
    // Without an adapter the click does nothing and says nothing.
    if (!adapter) return;
    const QDateTime now = Now();
    const QDate today = now.date();
    // When the year is outside the module's range, the user sees the year the module will read
    // back. Declining, or having no OnConfirm, sends nothing.
    if (!ModuleYearFits(today.year())) {
        const QString text =
            QString::fromUtf16(u"Главный модуль хранит год только в пределах %1–%2: год %3 он "
                               u"покажет как %4. Всё равно установить время?")
                .arg(ModuleFirstYear)
                .arg(ModuleLastYear)
                .arg(today.year())
                .arg(ModuleYearReadBack(today));
        if (!OnConfirm || !OnConfirm(text)) return;
    }
    const auto bytes = ModuleClockBytes(now);
    // The length passed is the byte count ModuleClockBytes produced.
    adapter->Send(AddrPC, AddrMain, CmdClock, static_cast<int>(bytes.size()), bytes.data(), false,
                  false);
}

void TMainDiag::AskClock()
{
    TAdapter *adapter = TAdapter::Instance();
    if (!adapter) return;
    // No data, with the request flag set, so only the module's answer carries the time.
    adapter->Send(AddrPC, AddrMain, CmdClock, 0, nullptr, true, false);
}

} // namespace korvan
