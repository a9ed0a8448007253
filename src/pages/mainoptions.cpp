/*
 * Edits the PIN in a masked line edit that sits in its own row. That row is added before the page
 * table is built. Handlers bind the edit to the KVData1 component one byte index at a time. A load
 * merges the device byte into the shown digits. A store turns the shown digits back into that
 * byte, or throws EComp when pin::ByteOfDigits gives nothing. The default writes pin::FactoryByte
 * and shows it. Typing passes the digits through pin::WithoutZeros and marks KVData1's memory
 * modified, so the next write includes the PIN.
 */
#include "mainoptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "bound/controls/kvdata.h"
#include "bound/ecomp.h"
#include "catalogue/pagetables.h"
#include "catalogue/pincode.h"
#include "devmem/basedevicememoryitem.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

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
    // Sized to the advance of one character more than the mask's text, plus 16 pixels.
    pin_->setMaximumWidth(pin_->fontMetrics().horizontalAdvance(QStringLiteral("00-000")) + 16);
    layout->addWidget(pin_);
    layout->addStretch(1);
    // textEdited fires only on user edits, not on setText, so ShowPin inside PinEdited does not
    // call PinEdited again.
    connect(pin_, &QLineEdit::textEdited, this, &TMainOptions::PinEdited);

    handlers_.Add<TLoadDataEvent>(
        "KVData1Load", [this](QObject *, std::uint8_t src, int index) { PinLoad(src, index); });
    handlers_.Add<TStoreDataEvent>("KVData1Store", [this](QObject *, std::uint8_t &value,
                                                          int index) { PinStore(value, index); });
    handlers_.Add<TSetDefaultEvent>(
        "KVData1SetDefaultState",
        [this](QObject *, std::uint8_t &value, int index) { PinDefault(value, index); });
    TPageBuilder builder(*this, handlers_);
    builder.Build(MainOptionsTable());
    // Stays null when the table has no TKVData named KVData1; PinEdited then marks nothing
    // modified.
    pinData_ = qobject_cast<TKVData *>(builder.Component("KVData1"));
}

QString TMainOptions::PinDigits() const
{
    // Removing the dash leaves positions 0..3 as the four digits, and any space becomes Blank. For
    // example, "12-3 " becomes "123_".
    QString digits = pin_->displayText();
    digits.remove(QLatin1Char('-'));
    digits.replace(QLatin1Char(' '), QChar(Blank));
    return digits;
}

void TMainOptions::ShowPin(const QString &digits)
{
    // setText moves the cursor to the end. Putting it back lets typing continue where it was.
    const int cursor = pin_->cursorPosition();
    pin_->setText(digits.left(2) + QLatin1Char('-') + digits.mid(2, 2));
    pin_->setCursorPosition(cursor);
}

void TMainOptions::PinLoad(std::uint8_t src, int index)
{
    // Only the digits of byte index are replaced; the other pair is kept as shown.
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
    // Rewrites the text only when a digit changed, so an ordinary keystroke leaves the edit alone.
    if (fixed != digits) ShowPin(fixed);
    if (pinData_) {
        if (TBaseDeviceMemoryItem *mem = pinData_->GetMem()) mem->SetModified(true);
    }
}

} // namespace korvan
