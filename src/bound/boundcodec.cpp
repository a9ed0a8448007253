/*
 * Converts between a bound control's value and the bytes of its attached memory item. Small byte
 * codecs read or rewrite just their own bits, nibble or field of one byte. LoadValue and
 * StoreValue choose a codec by the control's data type and read-modify-write the byte at Addr, or
 * Addr and Addr + 1 for two-byte types. The string and array codecs copy MaxVal bytes. Each entry
 * point checks the type first and then the attached memory, raising EComp, and GuardInit turns a
 * std::exception from any action into an initialisation error.
 */
#include "boundcodec.h"

#include <algorithm>

#include <QStringDecoder>
#include <QStringEncoder>

#include "devmem/basedevicememoryitem.h"
#include "ecomp.h"
#include "iboundcontrol.h"

namespace korvan {

int DecodeBit(std::uint8_t byte, int bit)
{
    // Shift binds tighter than &, so this is (byte >> bit) & 1. For example, byte 0x24 with bit 5
    // gives 1.
    return byte >> bit & 1;
}

std::uint8_t EncodeBit(std::uint8_t byte, int bit, int value)
{
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    byte = static_cast<std::uint8_t>(byte & ~mask);
    // The bit is cleared first, so 0 clears it and any nonzero value sets it. For example,
    // EncodeBit(0xFF, 3, 0) gives 0xF7.
    return value != 0 ? static_cast<std::uint8_t>(byte | mask) : byte;
}

int DecodeBits(std::uint8_t byte, int bit)
{
    // A set high bit gives 2 whatever the low bit holds. For example, byte 0x08 with bit 2 gives
    // 2. At bit 7 there is no bit above, so only 0 or 1 can come back.
    if (bit < 7 && (byte >> (bit + 1) & 1) != 0) return 2;
    return byte >> bit & 1;
}

std::uint8_t EncodeBits(std::uint8_t byte, int bit, int value)
{
    // The three states 0, 1, 2 are the fields 00, 01, 11.
    const unsigned field = value >= 2 ? 3u : static_cast<unsigned>(value & 1);
    // At bit 7 the field would reach bit 8, and & 0xFF cuts it to bit 7 alone. Storing 2 there
    // writes 0x180 & 0xFF = 0x80, which reads back as 1.
    const unsigned mask = (3u << bit) & 0xFFu;
    return static_cast<std::uint8_t>(((byte & ~mask) | (field << bit)) & 0xFFu);
}

int DecodeNibble(std::uint8_t byte, bool high)
{
    return high ? byte >> 4 : byte & 0x0F;
}

std::uint8_t EncodeNibble(std::uint8_t byte, bool high, int value)
{
    // Only the value's low four bits are kept. For example, 0x1A stores as 0xA, and the other
    // nibble is left as it was.
    const auto v = static_cast<unsigned>(value) & 0x0Fu;
    if (high) return static_cast<std::uint8_t>((byte & 0x0Fu) | v << 4);
    return static_cast<std::uint8_t>((byte & 0xF0u) | v);
}

std::uint8_t BitFieldMask(int start, int count)
{
    // Start is clamped to 0..7 and count to 1..8 - start. For example, start 5 with count 6
    // becomes count 3, giving mask 0xE0; a count of 0 gives a single bit.
    start = std::clamp(start, 0, 7);
    count = std::clamp(count, 1, 8 - start);
    return static_cast<std::uint8_t>(((1u << count) - 1u) << start);
}

int DecodeBitField(std::uint8_t byte, int start, int count)
{
    // The shift uses the same clamp as the mask, so a start of 9 both masks and shifts from bit 7.
    return (byte & BitFieldMask(start, count)) >> std::clamp(start, 0, 7);
}

std::uint8_t EncodeBitField(std::uint8_t byte, int start, int count, int value)
{
    const unsigned mask = BitFieldMask(start, count);
    // Value bits beyond the field are dropped by the mask. For example, start 2, count 3, value
    // 13: 13 << 2 = 0x34, masked with 0x1C gives 0x14, which reads back as 5.
    const unsigned field = (static_cast<unsigned>(value) << std::clamp(start, 0, 7)) & mask;
    return static_cast<std::uint8_t>((byte & ~mask) | field);
}

bool IsNumericType(int dataType)
{
    // Accepts ordinals 0 to 7 and stBitArray. It rejects stString, stDate and stArray, which go
    // through the string and byte codecs or none.
    return (dataType >= stBit && dataType <= stHL) || dataType == stBitArray;
}

namespace {

TBaseDeviceMemoryItem &MemOf(const IBoundControl &control)
{
    TBaseDeviceMemoryItem *mem = control.GetMem();
    if (!mem) throw EComp::InitError(control.ComponentName(), control.GetCaption());
    return *mem;
}

void RequireType(const IBoundControl &control, bool accepted)
{
    if (!accepted) throw EComp::InvalidType(control.ComponentName(), control.GetDataType());
}

} // namespace

int LoadValue(const IBoundControl &control)
{
    const TDataType type = control.GetDataType();
    // The type is checked before the memory item, so a bad type raises InvalidType even when no
    // item is attached.
    RequireType(control, IsNumericType(type));
    TBaseDeviceMemoryItem &mem = MemOf(control);
    const int addr = control.GetAddr();
    const int bit = control.GetStartBit();
    const std::uint8_t b = mem.GetByte(addr);
    switch (type) {
    case stBit:
        return DecodeBit(b, bit);
    case stBits:
        return DecodeBits(b, bit);
    case stByteLo:
        return DecodeNibble(b, false);
    case stByteHi:
        return DecodeNibble(b, true);
    case stByte:
        return b;
    case stFloat:
        // High nibble times 16 plus low nibble: the byte's value.
        return (b >> 4) * 16 + (b & 0x0F);
    case st2Bytes:
        // Low byte first. For example, bytes 0x34, 0x12 give 0x1234 here, while stHL below reads
        // the same bytes as 0x3412.
        return b | mem.GetByte(addr + 1) << 8;
    case stHL:
        return b << 8 | mem.GetByte(addr + 1);
    case stBitArray:
        // The binding's MaxVal serves as the field's bit count.
        return DecodeBitField(b, bit, control.GetMaxVal());
    default:
        return 0;
    }
}

void StoreValue(const IBoundControl &control, int value)
{
    const TDataType type = control.GetDataType();
    RequireType(control, IsNumericType(type));
    TBaseDeviceMemoryItem &mem = MemOf(control);
    const int addr = control.GetAddr();
    const int bit = control.GetStartBit();
    switch (type) {
    case stBit:
        mem.SetByte(addr, EncodeBit(mem.GetByte(addr), bit, value));
        break;
    case stBits:
        mem.SetByte(addr, EncodeBits(mem.GetByte(addr), bit, value));
        break;
    case stByteLo:
        mem.SetByte(addr, EncodeNibble(mem.GetByte(addr), false, value));
        break;
    case stByteHi:
        mem.SetByte(addr, EncodeNibble(mem.GetByte(addr), true, value));
        break;
    case stByte:
        mem.SetByte(addr, static_cast<std::uint8_t>(value & 0xFF));
        break;
    case stFloat:
        // For non-negative values this stores value & 0xFF. For example, 200 gives (12 << 4) | 8 =
        // 0xC8, which LoadValue reads back as 200.
        mem.SetByte(addr, static_cast<std::uint8_t>(((value / 16) << 4 | (value % 16)) & 0xFF));
        break;
    case st2Bytes:
        mem.SetByte(addr, static_cast<std::uint8_t>(value & 0xFF));
        // Bits above 16 are lost. For example, 0x12345 stores 0x45 at Addr and 0x23 at Addr + 1.
        mem.SetByte(addr + 1, static_cast<std::uint8_t>(value >> 8 & 0xFF));
        break;
    case stHL:
        mem.SetByte(addr, static_cast<std::uint8_t>(value >> 8 & 0xFF));
        mem.SetByte(addr + 1, static_cast<std::uint8_t>(value & 0xFF));
        break;
    case stBitArray:
        mem.SetByte(addr, EncodeBitField(mem.GetByte(addr), bit, control.GetMaxVal(), value));
        break;
    default:
        break;
    }
}

QString LoadString(const IBoundControl &control)
{
    RequireType(control, control.GetDataType() == stString);
    TBaseDeviceMemoryItem &mem = MemOf(control);
    QByteArray bytes;
    // Reading stops at the first zero byte or after MaxVal bytes; a MaxVal of 0 or less gives an
    // empty string.
    for (int i = 0; i < control.GetMaxVal(); ++i) {
        const std::uint8_t b = mem.GetByte(control.GetAddr() + i);
        if (b == 0) break;
        bytes.append(static_cast<char>(b));
    }
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

void StoreString(const IBoundControl &control, const QString &text)
{
    RequireType(control, control.GetDataType() == stString);
    TBaseDeviceMemoryItem &mem = MemOf(control);
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    // The encoding is checked before any byte is written, so a rejected text leaves memory
    // unchanged.
    if (encoder.hasError())
        throw EComp(QString::fromUtf16(u"%1 (%2): Текст содержит символы вне кодировки 1251")
                        .arg(control.ComponentName(), control.GetCaption()));
    // Exactly MaxVal bytes are written. For example, with MaxVal 4, "ab" stores 'a', 'b', 0, 0,
    // and a longer encoding is cut at 4 bytes.
    for (int i = 0; i < control.GetMaxVal(); ++i) {
        const auto b = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0};
        mem.SetByte(control.GetAddr() + i, b);
    }
}

QByteArray LoadBytes(const IBoundControl &control)
{
    RequireType(control, control.GetDataType() == stArray);
    TBaseDeviceMemoryItem &mem = MemOf(control);
    QByteArray bytes;
    // Clamped at zero because a negative MaxVal would make the reservation size invalid.
    bytes.reserve(std::max(0, control.GetMaxVal()));
    for (int i = 0; i < control.GetMaxVal(); ++i)
        bytes.append(static_cast<char>(mem.GetByte(control.GetAddr() + i)));
    return bytes;
}

void StoreBytes(const IBoundControl &control, const QByteArray &bytes)
{
    RequireType(control, control.GetDataType() == stArray);
    TBaseDeviceMemoryItem &mem = MemOf(control);
    for (int i = 0; i < control.GetMaxVal(); ++i) {
        const auto b = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0};
        mem.SetByte(control.GetAddr() + i, b);
    }
}

void GuardInit(const IBoundControl &control, const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &) {
        // The caught exception's own message is dropped. Exceptions not derived from
        // std::exception pass through unchanged.
        throw EComp::InitError(control.ComponentName(), control.GetCaption());
    }
}

} // namespace korvan
