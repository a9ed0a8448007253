/*
 * Builds the GSM messages page from its table, then looks up each event's controls by numbered
 * names into events_. Both text memos get input checks whose refusals are reported with the
 * event's caption, and Couple ties each event's options together. A top panel holds the input
 * note. The context menu offers collapse and expand actions, and AfterCreate collapses everything.
 * ApplyVariant runs on activation and on a variant change and disables the English texts, and all
 * of events 27 and 28, for the pager.
 */
#include "gsmmessages.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

#include "bound/controls/groupbutton.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/labeledhost.h"
#include "catalogue/gsmtexts.h"
#include "catalogue/pagetables.h"
#include "shell/frame/kvpanel.h"
#include "shell/frame/pagebuilder.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

namespace korvan {

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Returns null when no component has that name or it is not a T.
template <class T> T *Find(const TPageBuilder &builder, const char *prefix, int n)
{
    return qobject_cast<T *>(builder.Component(prefix + std::to_string(n)));
}

// Returns the labelled host when there is one, so enabling or disabling it also covers its label
// along with the control.
QWidget *Shown(QWidget *widget)
{
    if (auto *host = qobject_cast<TLabeledHost *>(widget->parentWidget())) return host;
    return widget;
}

} // namespace

TGSMMessages::TGSMMessages(QWidget *owner, std::uint8_t deviceAddress)
    : TGsmPage(owner, deviceAddress), collapseAll_(new QAction(U(u"Свернуть все"), this)),
      expandAll_(new QAction(U(u"Раскрыть все"), this))
{
    // The note on refused input stays above the categories.
    auto *top = new TKVPanel(this);
    top->setObjectName(QStringLiteral("pnlNote"));
    top->SetAlign(alTop);
    auto *layout = new QVBoxLayout(top);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(MakeNote("MessageNote"));

    TPageBuilder builder(*this, handlers_);
    builder.Build(GSMMessagesTable());
    // Event n fills slot n - 1 through operator[], so gsm::EventCount must not exceed the 28
    // slots.
    for (int n = 1; n <= gsm::EventCount; ++n) {
        TEventControls &c = events_[std::size_t(n - 1)];
        c.English = Find<TKVLabeledMemo>(builder, "eE", n);
        c.Russian = Find<TKVLabeledMemo>(builder, "eR", n);
        c.Call = Find<TKVCheckBox>(builder, "cbCall", n);
        c.Sms = Find<TKVCheckBox>(builder, "cbSMS", n);
        c.Flash = Find<TKVCheckBox>(builder, "cbFlash", n);
        c.Owner = Find<TKVRadioGroup>(builder, "rgOwner", n);
        c.ShortCall = Find<TKVCheckBox>(builder, "cbShortCall", n);
        c.Panel = builder.Panel("Panel" + std::to_string(n));
        // The English text in Latin letters, the Russian one in code page 1251.
        c.English->InputRefusal = [](const QString &input) { return gsm::LatinRefusal(input); };
        c.Russian->InputRefusal = [](const QString &input) { return gsm::Cp1251Refusal(input); };
        // A refusal is reported as the trimmed caption, ": " and the reason.
        const QString caption = gsm::EventCaption(n).trimmed();
        c.English->OnRefused = [this, caption](const QString &reason) {
            Refuse(caption + U(u": ") + reason);
        };
        // The Russian memo shares the English handler, so refusals from either name the same
        // event.
        c.Russian->OnRefused = c.English->OnRefused;
        Couple(n);
    }

    collapseAll_->setObjectName(QStringLiteral("aCollapseAll"));
    expandAll_->setObjectName(QStringLiteral("aExpandAll"));
    connect(collapseAll_, &QAction::triggered, this, &TGSMMessages::CollapseAll);
    connect(expandAll_, &QAction::triggered, this, &TGSMMessages::ExpandAll);
    addAction(collapseAll_);
    addAction(expandAll_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TGSMMessages::Couple(int event)
{
    // The lambdas below copy c, which holds only pointers, so they do not depend on events_
    // staying in place.
    const TEventControls &c = events_[std::size_t(event - 1)];
    // "всех абонентов" means no short call.
    connect(c.Owner->Button(1), &QAbstractButton::clicked, this,
            [c] { c.ShortCall->setChecked(false); });
    // A short call is a call to the owner only.
    connect(c.ShortCall, &QCheckBox::clicked, this, [c](bool on) {
        if (!on) return;
        c.Call->setChecked(true);
        // Owner item 0 is the owner; a short call forces both a call and that choice.
        c.Owner->SetItemIndex(0);
    });
    // Shown on the screen only is still an SMS.
    connect(c.Flash, &QCheckBox::clicked, this, [c](bool on) {
        if (on) c.Sms->setChecked(true);
    });
    connect(c.Sms, &QCheckBox::clicked, this, [c](bool on) {
        // Turning SMS off also turns screen-only off, the reverse of the rule above.
        if (!on) c.Flash->setChecked(false);
    });
}

void TGSMMessages::AfterCreate()
{
    TGsmPage::AfterCreate();
    // Every category starts collapsed.
    CollapseAll();
}

void TGSMMessages::CollapseAll()
{
    if (TCategoryPanels *categories = CategoryPanels()) {
        for (int i = 0; i < categories->Count(); ++i)
            categories->Category(i)->SetCollapsed(true);
    }
}

void TGSMMessages::ExpandAll()
{
    if (TCategoryPanels *categories = CategoryPanels()) {
        for (int i = 0; i < categories->Count(); ++i)
            categories->Category(i)->SetCollapsed(false);
    }
}

void TGSMMessages::Activate()
{
    TGsmPage::Activate();
    ApplyVariant();
}

void TGSMMessages::VariantChanged(bool)
{
    ApplyVariant();
}

void TGSMMessages::ApplyVariant()
{
    // The pager variant sends no English texts and has no service device (events 27, 28).
    QList<QWidget *> off;
    // Every event's English memo is collected, through its host when it has one.
    for (const TEventControls &c : events_)
        off << Shown(c.English);
    for (int n : {27, 28}) {
        const TEventControls &c = events_[std::size_t(n - 1)];
        // For events 27 and 28, the Russian memo and every option are collected as well.
        off << Shown(c.Russian) << c.Call << c.Sms << c.Flash << c.Owner << c.ShortCall;
    }
    for (QWidget *w : std::as_const(off)) {
        // The variant only takes away: a widget is re-enabled only if its parent is enabled, so it
        // never enables a control whose surroundings are disabled.
        if (Pager())
            w->setEnabled(false);
        else if (!w->isEnabled() && w->parentWidget() && w->parentWidget()->isEnabled())
            w->setEnabled(true);
    }
}

} // namespace korvan
