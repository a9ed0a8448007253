/*
 * Implements what every GSM module page shares. The constructor installs a message box as the
 * default refusal reporter and registers a load handler that works out the module's variant from
 * the first version byte. Command checks the adapter before it sends, queues or answers, and
 * reports any refusal through OnMessage. Poll makes the same checks, also needs an idle adapter,
 * and gives up silently. The note label made by MakeNote is the one Refuse and ClearNote write to.
 */
#include "gsmpage.h"

#include <vector>

#include <QLabel>
#include <QMessageBox>

#include "bound/controls/boundevents.h"
#include "bound/controls/kvdata.h"
#include "buslink/adapter.h"
#include "buslink/lanmsg.h"
#include "buslink/linkcore.h"
#include "catalogue/gsmtexts.h"

namespace korvan {

namespace {

// Turns a UTF-16 literal into a QString, so the Russian texts below need no source-encoding
// conversion.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

TGsmPage::TGsmPage(QWidget *owner, std::uint8_t deviceAddress) : TKVFrame(owner, deviceAddress)
{
    // Pages may replace this, for example to collect the texts instead of showing a box.
    OnMessage = [this](const QString &text) {
        QMessageBox::warning(window(), U(u"GSM-модуль"), text);
    };
    handlers_.Add<TLoadDataEvent>("kvdGSMVLoad", [this](QObject *sender, std::uint8_t src,
                                                        int index) {
        // The refresh's zero is no variant: the page keeps the one it knows until the answer.
        const auto *data = qobject_cast<const TKVData *>(sender);
        // Only byte 0 decides the variant, and only when the item really came from the module.
        if (index != 0 || (data && !data->Received())) return;
        const bool pager = src == gsm::PagerVariant;
        // The first load always reports, because variantKnown_ starts false. After that, only a
        // real change does: a second pager load after a pager load calls nothing.
        if (variantKnown_ && pager == pager_) return;
        variantKnown_ = true;
        pager_ = pager;
        VariantChanged(pager);
    });
}

bool TGsmPage::Command(std::uint8_t cmd, std::initializer_list<std::uint8_t> data, TSend how,
                       bool request)
{
    TAdapter *adapter = TAdapter::Instance();
    QString refusal;
    // The checks run in order, so only the first failing reason is shown.
    if (!adapter)
        refusal = U(u"Адаптер не найден: команда не отправлена.");
    else if (adapter->IsOffline())
        refusal = U(u"Адаптер не подключён: команда не отправлена.");
    else if (how == TSend::Queued && adapter->QueuedCount() >= TLinkCore::QueueCapacity - 1)
        refusal = U(u"Очередь отправки переполнена: команда не отправлена, повторите позже.");
    if (!refusal.isEmpty()) {
        if (OnMessage) OnMessage(refusal);
        return false;
    }
    // The initializer list is copied into a vector so that a contiguous pointer and a size can be
    // passed to the adapter.
    const std::vector<std::uint8_t> bytes(data);
    switch (how) {
    case TSend::Now:
        adapter->Send(AddrPC, Address, cmd, static_cast<int>(bytes.size()), bytes.data(), request,
                      false);
        break;
    case TSend::Queued:
        adapter->Enqueue(AddrPC, Address, cmd, static_cast<int>(bytes.size()), bytes.data(),
                         request, false);
        break;
    case TSend::Answer:
        adapter->SendAnswer(AddrPC, Address, cmd, false, false);
        break;
    }
    return true;
}

bool TGsmPage::Poll(std::uint8_t cmd, std::initializer_list<std::uint8_t> data, bool request)
{
    TAdapter *adapter = TAdapter::Instance();
    // A poll is also skipped while the adapter is busy, and no message is shown, so periodic
    // requests never pile up warnings.
    if (!adapter || adapter->IsOffline() || !adapter->IsIdle() ||
        adapter->QueuedCount() >= TLinkCore::QueueCapacity - 1)
        return false;
    const std::vector<std::uint8_t> bytes(data);
    adapter->Enqueue(AddrPC, Address, cmd, static_cast<int>(bytes.size()), bytes.data(), request,
                     false);
    return true;
}

// The note line is created here. Until then, Refuse and ClearNote do nothing.
QLabel *TGsmPage::MakeNote(const char *name)
{
    note_ = new QLabel(this);
    note_->setObjectName(QLatin1String(name));
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #A00000"));
    return note_;
}

void TGsmPage::Refuse(const QString &reason)
{
    if (note_) note_->setText(reason);
}

void TGsmPage::ClearNote()
{
    if (note_) note_->clear();
}

} // namespace korvan
