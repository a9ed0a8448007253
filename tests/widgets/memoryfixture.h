#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include "bound/iboundcontrol.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/lanrw.h"

namespace korvan::test {

// A settings memory item as the controls see it on the bus: a live bus channel without an
// adapter (nothing travels), an image the test presets byte by byte.
struct TMemoryFixture
{
    TLanRW Bus;
    TEEMemoryItem Item;

    explicit TMemoryFixture(int size = 512)
    {
        Item.SetSize(size);
        Item.SetRW(&Bus);
        Item.SetValid(true);
    }

    // Puts bytes into the image as a read would have, without dirty marks.
    void Preset(int address, const QByteArray &bytes)
    {
        for (int i = 0; i < bytes.size(); ++i)
            Item.Data()[address + i] = static_cast<std::uint8_t>(bytes[i]);
        Item.MarkRead(address, static_cast<int>(bytes.size()));
    }
    void Preset(int address, std::uint8_t byte) { Preset(address, QByteArray(1, char(byte))); }

    QByteArray Bytes(int address, int count) const
    {
        return QByteArray(reinterpret_cast<const char *>(Item.Image().data()) + address, count);
    }
    std::uint8_t Byte(int address) const { return Item.Image()[std::size_t(address)]; }

    // Binds a control as the device list does.
    void Attach(IBoundControl &control)
    {
        control.SetMem(&Item);
        Item.AddListener(&control);
    }
};

// A configuration file channel: the same item is then not on the bus.
struct TFileChannel
{
    QTemporaryDir Dir;
    TFileRW Channel{Dir.filePath(QStringLiteral("k.ini")), true};
};

inline void Bind(IBoundControl &control, TDataType type, int addr, TStartBit bit = sb0,
                 int maxVal = 0)
{
    control.SetDataType(type);
    control.SetAddr(addr);
    control.SetStartBit(bit);
    control.SetMaxVal(maxVal);
}

} // namespace korvan::test
