#include "setting.h"

#include <algorithm>
#include <cstring>

#include <QStringDecoder>
#include <QStringEncoder>

#include "bound/boundcodec.h"

namespace korvan {

namespace {

QString Text(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// A text as a memo holding at most maxBytes bytes shows it: CR LF and a lone CR are line
// breaks (two bytes each), a no-break space a space, characters code page 1251 lacks are left
// out, and the text ends where the next character would not fit.
QString MemoText(QString text, int maxBytes)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The editor shows a no-break space as a space.
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    QString kept;
    int length = 0;
    QStringEncoder encoder("windows-1251");
    for (QChar c : std::as_const(text)) {
        if (c != QLatin1Char('\n')) {
            (void)encoder.encode(QStringView(&c, 1));
            if (encoder.hasError()) {
                encoder.resetState();
                continue;
            }
        }
        const int bytes = c == QLatin1Char('\n') ? 2 : 1;
        if (maxBytes > 0 && length + bytes > maxBytes) break;
        kept.append(c);
        length += bytes;
    }
    return kept;
}

bool SameName(const char *a, const char *b)
{
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

TSetting::TSetting(const TPageTable &page, const TControlRow &row)
    : page_(&page), row_(&row),
      lanAddr_(static_cast<std::uint8_t>(row.LanAddr < 0 ? page.DeviceAddress : row.LanAddr)),
      caption_(Text(row.Caption))
{
    for (const TPanelRow &panel : page.Panels) {
        if (SameName(panel.Name, row.Panel)) category_ = Text(panel.Caption);
    }
    // A memo fills its panel alone and has no caption of its own: it is named by the panel.
    if (caption_.isEmpty() && row.Class == ccMemo) caption_ = category_;
    if (caption_.isEmpty() && row.ListCaption) caption_ = Text(row.ListCaption);
    if (row.Class == ccRadioGroup) items_ = Text(row.Items).split(QLatin1Char('\n'));
}

bool TSetting::IsSetting(const TPageTable &, const TControlRow &row)
{
    if (!InMemorySet(StorableMemories, row.Mem)) return false;
    switch (row.Class) {
    case ccCheckBox:
        // A check box is its bit, whatever the data type says.
        return true;
    case ccRadioGroup:
        return !row.OnLoad && (row.Type <= stByte || row.Type == stBitArray);
    case ccTrackBar:
        return !row.OnLoad && row.Type >= stByteLo && row.Type <= stHL;
    case ccMemo:
    case ccLabeledMemo:
        return !row.OnLoad && row.Type == stString && row.MaxVal > 0;
    case ccData:
        return row.Type == stArray && row.MaxVal > 0 &&
               ((row.BytesText && row.DefaultBytes) || (row.MemoryText && row.MemoryDefault));
    default:
        return false;
    }
}

int TSetting::Size() const
{
    return row_->Class == ccCheckBox ? 1 : DataSizeOf(row_->Type, row_->MaxVal);
}

bool TSetting::SamePlace(const TSetting &other) const
{
    return lanAddr_ == other.lanAddr_ && Mem() == other.Mem() && Addr() == other.Addr() &&
           Bits() == other.Bits();
}

std::vector<std::pair<int, std::uint8_t>> TSetting::Bits() const
{
    const int addr = row_->Addr;
    const int bit = row_->Bit;
    if (row_->Class == ccCheckBox) return {{addr, static_cast<std::uint8_t>(1u << bit)}};
    switch (row_->Type) {
    case stBit:
        return {{addr, static_cast<std::uint8_t>(1u << bit)}};
    case stBits:
        return {{addr, static_cast<std::uint8_t>((3u << bit) & 0xFFu)}};
    case stByteLo:
        return {{addr, 0x0F}};
    case stByteHi:
        return {{addr, 0xF0}};
    case stFloat:
        // Two bytes are read, only the first is the value.
        return {{addr, 0xFF}};
    case stBitArray:
        return {{addr, BitFieldMask(bit, row_->MaxVal)}};
    default:
        break;
    }
    std::vector<std::pair<int, std::uint8_t>> bits;
    for (int i = 0; i < Size(); ++i)
        bits.emplace_back(addr + i, 0xFF);
    return bits;
}

int TSetting::Clamped(int number) const
{
    switch (row_->Class) {
    case ccCheckBox:
        return number != 0 ? 1 : 0;
    case ccRadioGroup:
        return std::clamp(number, -1, static_cast<int>(items_.size()) - 1);
    case ccTrackBar:
        return std::clamp(number, row_->Min, std::max(row_->Min, row_->Max));
    default:
        return number;
    }
}

TSettingValue TSetting::FromNumber(int number) const
{
    TSettingValue value;
    value.Known = true;
    value.Number = Clamped(number);
    switch (row_->Class) {
    case ccCheckBox:
        value.Text = value.Number ? QString::fromUtf16(u"да") : QString::fromUtf16(u"нет");
        break;
    case ccRadioGroup:
        value.Text = items_.value(value.Number);
        break;
    default:
        value.Text =
            row_->ValueText ? row_->ValueText(value.Number) : QString::number(value.Number);
        break;
    }
    return value;
}

TSettingValue TSetting::FromBytes(const QByteArray &bytes) const
{
    TSettingValue value;
    value.Known = true;
    value.Bytes = bytes;
    if (row_->Class == ccData) {
        if (!row_->BytesText) return value; // told by MemoryText
        value.Text = row_->BytesText(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())));
    } else {
        // A text memo: the characters up to the first zero byte, as the memo shows them.
        const qsizetype end = bytes.indexOf('\0');
        QStringDecoder decoder("windows-1251");
        value.Text = MemoText(decoder.decode(end < 0 ? bytes : bytes.left(end)), row_->MaxVal);
    }
    return value;
}

TSettingValue TSetting::Value(const TMemoryImage &memory, const TOtherMemory &other) const
{
    if (memory.Bytes.empty()) return {};
    const int addr = row_->Addr;
    const std::uint8_t b = memory.At(addr);
    const int bit = row_->Bit;
    if (row_->Class == ccCheckBox) return FromNumber(DecodeBit(b, bit));
    if (row_->Class == ccRadioGroup || row_->Class == ccTrackBar) {
        int v = b;
        switch (row_->Type) {
        case stBit:
            v = DecodeBit(b, bit);
            break;
        case stBits:
            v = DecodeBits(b, bit);
            break;
        case stByteLo:
            v = DecodeNibble(b, false);
            break;
        case stByteHi:
            v = DecodeNibble(b, true);
            break;
        case stHL:
            v = b * 256 + memory.At(addr + 1);
            break;
        case st2Bytes:
            v = memory.At(addr + 1) * 256 + b;
            break;
        case stBitArray:
            v = DecodeBitField(b, bit, row_->MaxVal);
            break;
        default:
            break;
        }
        // A radio group converts only whole bytes; a track bar every value.
        if (row_->FromMemory && (row_->Class == ccTrackBar || row_->Type == stByte))
            v = row_->FromMemory(v);
        TSettingValue value = FromNumber(v);
        // A slider whose label tells what other bytes make of its position (an engine speed
        // from the tachometer period), or a byte the page keeps without an item or a position
        // of its own, shows the page's text.
        if ((row_->Class == ccTrackBar || row_->Class == ccRadioGroup) && row_->MemoryText)
            value.Text = row_->MemoryText(*row_, memory, other);
        return value;
    }
    QByteArray bytes;
    for (int i = 0; i < Size(); ++i)
        bytes.append(static_cast<char>(memory.At(addr + i)));
    TSettingValue value = FromBytes(bytes);
    if (row_->Class == ccData && row_->MemoryText)
        value.Text = row_->MemoryText(*row_, memory, other);
    return value;
}

TSettingValue TSetting::DefaultValue(const TMemoryImage &memory, const TOtherMemory &other) const
{
    if (row_->Class == ccData && row_->MemoryDefault) {
        TSettingValue value;
        value.Known = true;
        value.Text = row_->MemoryDefault(*row_, memory, other);
        return value;
    }
    if (row_->Class == ccTrackBar && row_->MemoryDefault) {
        TSettingValue value = FromNumber(row_->Default);
        value.Text = row_->MemoryDefault(*row_, memory, other);
        return value;
    }
    switch (row_->Class) {
    case ccCheckBox:
    case ccRadioGroup:
    case ccTrackBar:
        return FromNumber(row_->Default);
    case ccData:
        return FromBytes(QByteArray(reinterpret_cast<const char *>(row_->DefaultBytes),
                                    row_->DefaultBytes ? row_->MaxVal : 0));
    default: {
        TSettingValue value;
        value.Known = true;
        value.Text = Text(row_->DefaultText);
        return value;
    }
    }
}

bool TSetting::IsLocked(const TMemoryImage &memory) const
{
    const int flag = row_->ReadOnlyAddr;
    if (flag == 0 || !memory.Holds(flag)) return false;
    return (memory.At(flag) >> row_->ReadOnlyBit & 1) == 0;
}

TOtherMemory OtherMemories(const TMemoryImages &images, int lanAddr)
{
    return [&images, lanAddr](TMemoryLocation mem) -> const TMemoryImage * {
        const auto it = images.find({lanAddr, int(mem)});
        return it == images.end() || it->second.Bytes.empty() ? nullptr : &it->second;
    };
}

} // namespace korvan
