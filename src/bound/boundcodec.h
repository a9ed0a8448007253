#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>

#include "boundtypes.h"

namespace korvan {

class IBoundControl;

// Byte-level codecs of the numeric data types. Bit and nibble encodings change only their
// own bits of the byte they are given.
int DecodeBit(std::uint8_t byte, int bit);
std::uint8_t EncodeBit(std::uint8_t byte, int bit, int value);
// Two bits, bit (low) and bit + 1 (high): 00 -> 0, 01 -> 1, 1x -> 2; 2 is stored as 11.
int DecodeBits(std::uint8_t byte, int bit);
std::uint8_t EncodeBits(std::uint8_t byte, int bit, int value);
int DecodeNibble(std::uint8_t byte, bool high);
std::uint8_t EncodeNibble(std::uint8_t byte, bool high, int value);
// A field of count bits from bit start (stBitArray; count is the binding's MaxVal). The field
// is cut at bit 7, and a count below 1 stands for one bit. Storing keeps every other bit of
// the byte and writes the value's low bits only.
std::uint8_t BitFieldMask(int start, int count);
int DecodeBitField(std::uint8_t byte, int start, int count);
std::uint8_t EncodeBitField(std::uint8_t byte, int start, int count, int value);

// True for the types a single integer value stands for (stBit .. stHL, stBitArray).
bool IsNumericType(int dataType);

// Value codecs through the control's attached memory item (GetByte/SetByte). They raise
// EComp "%s: Недопустимый тип данных (%d)" for a type they cannot handle, EComp
// "%s (%s): Ошибка инициализации" when no memory item is attached, and pass on the memory
// item's own errors.
//
// stBit, stBits, stByteLo, stByteHi, stByte, stFloat, st2Bytes, stHL, stBitArray.
int LoadValue(const IBoundControl &control);
void StoreValue(const IBoundControl &control, int value);
// stString: Windows-1251 text of at most MaxVal bytes, ended by the first zero byte; stored
// zero-padded to MaxVal bytes (a text of exactly MaxVal bytes has no terminator). A
// character outside the code page raises EComp.
QString LoadString(const IBoundControl &control);
void StoreString(const IBoundControl &control, const QString &text);
// stArray: MaxVal bytes from Addr. Storing writes MaxVal bytes, zero-padded or cut.
QByteArray LoadBytes(const IBoundControl &control);
void StoreBytes(const IBoundControl &control, const QByteArray &bytes);

// Runs a load or store and turns any failure into EComp "%s (%s): Ошибка инициализации"
// with the control's component name and caption.
void GuardInit(const IBoundControl &control, const std::function<void()> &action);

} // namespace korvan
