#include "maintx.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include "bound/controls/controlhelpers.h"
#include "bound/controls/kvdata.h"
#include "catalogue/pagetables.h"
#include "devmem/basedevicememoryitem.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

TMainTX::TMainTX(QWidget *owner, std::uint8_t deviceAddress) : TKVFrame(owner, deviceAddress)
{
    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("SpecTXButtons"));
    auto *grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(2, 1);
    for (int i = 0; i < specialfob::ButtonCount; ++i) {
        auto *box = new QComboBox(buttons);
        box->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        box->addItems(specialfob::Items());
        box->setCurrentIndex(-1);
        auto *label = new QLabel(QString::fromUtf16(u"Кнопка %1").arg(i + 1), buttons);
        label->setBuddy(box);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        // Only the user's choice marks the memory; a load selects without it.
        connect(box, &QComboBox::activated, this, [this, i] { MarkModified(i, false); });
        boxes_[static_cast<std::size_t>(i)] = box;

        const std::string n = std::to_string(i + 1);
        handlers_.Add<TLoadDataEvent>(
            "kvdSpecTX" + n + "Load",
            [this, i](QObject *, std::uint8_t src, int) { Load(i, src); });
        handlers_.Add<TStoreDataEvent>(
            "kvdSpecTX" + n + "Store",
            [this, i](QObject *, std::uint8_t &value, int) { Store(i, value); });
        handlers_.Add<TSetDefaultEvent>(
            "kvdSpecTX" + n + "SetDefaultState",
            [this, i](QObject *, std::uint8_t &value, int) { Default(i, value); });
    }

    TPageBuilder builder(*this, handlers_);
    builder.Build(MainTXTable());
    for (int i = 0; i < specialfob::ButtonCount; ++i)
        data_[static_cast<std::size_t>(i)] =
            qobject_cast<TKVData *>(builder.Component("kvdSpecTX" + std::to_string(i + 1)));
}

void TMainTX::Load(int button, std::uint8_t src)
{
    int index = specialfob::IndexOf(src);
    if (index < 0) {
        index = specialfob::DefaultIndex[static_cast<std::size_t>(button)];
        // A byte the module does not let change stays as it is.
        if (IsSelfEnabled(ButtonBox(button))) MarkModified(button, true);
    }
    ButtonBox(button)->setCurrentIndex(index);
}

void TMainTX::Store(int button, std::uint8_t &value)
{
    // Like the other controls, a button the module does not let change keeps its byte.
    if (!IsSelfEnabled(ButtonBox(button))) return;
    const int index = ButtonBox(button)->currentIndex();
    if (index >= 0 && index < specialfob::CommandCount)
        value = specialfob::Codes[static_cast<std::size_t>(index)];
}

void TMainTX::Default(int button, std::uint8_t &value)
{
    if (!IsSelfEnabled(ButtonBox(button))) return;
    const int index = specialfob::DefaultIndex[static_cast<std::size_t>(button)];
    ButtonBox(button)->setCurrentIndex(index);
    value = specialfob::Codes[static_cast<std::size_t>(index)];
    MarkModified(button, false);
}

void TMainTX::MarkModified(int button, bool later)
{
    TKVData *data = data_[static_cast<std::size_t>(button)];
    if (!data || !data->GetMem()) return;
    if (!later) {
        data->GetMem()->SetModified(true);
        return;
    }
    // A load runs inside a read, which ends by declaring the fresh image unmodified; the mark
    // is set once the read is over, and only on an image that was read completely.
    QPointer<TKVData> guard(data);
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (guard && guard->GetMem() && guard->GetMem()->IsValid())
                guard->GetMem()->SetModified(true);
        },
        Qt::QueuedConnection);
}

} // namespace korvan
