#include "kvmemo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextCursor>

#include "bound/boundcodec.h"
#include "bound/ecomp.h"
#include "controlhelpers.h"
#include "devmem/basedevicememoryitem.h"

namespace korvan {

namespace {

bool Encodable(QChar c)
{
    if (c == QLatin1Char('\n')) return true;
    QStringEncoder encoder("windows-1251");
    // encode() converts only when its result is taken.
    const QByteArray bytes = encoder.encode(QStringView(&c, 1));
    return !encoder.hasError();
}

} // namespace

TKVMemo::TKVMemo(QWidget *parent) : QPlainTextEdit(parent), mark_(new TValueMark(this, this))
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TKVMemo::TextChanged);
}

void TKVMemo::SetDefaultValue(const QString &value)
{
    default_ = value;
    UpdateMarker();
}

void TKVMemo::SetMaxLength(int length)
{
    maxLength_ = std::max(0, length);
    Constrain();
}

bool TKVMemo::Refused(const QString &input)
{
    if (!InputRefusal || input.isEmpty()) return false;
    const QString reason = InputRefusal(input);
    if (reason.isEmpty()) return false;
    if (OnRefused) OnRefused(reason);
    return true;
}

void TKVMemo::keyPressEvent(QKeyEvent *event)
{
    // Printable input only: editing and moving keys carry no text or a control character.
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable && !isReadOnly() && Refused(text)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TKVMemo::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText() && Refused(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void TKVMemo::TextChanged()
{
    if (constraining_) return;
    mark_->SetHasValue(true);
    Constrain();
    UpdateMarker();
    if (TBaseDeviceMemoryItem *mem = GetMem()) mem->SetModified(true);
    if (OnChange) OnChange(this);
}

void TKVMemo::Constrain()
{
    const QString text = toPlainText();
    QString kept;
    kept.reserve(text.size());
    int length = 0;
    for (QChar c : text) {
        if (!Encodable(c)) continue;
        const int bytes = c == QLatin1Char('\n') ? 2 : 1;
        if (maxLength_ > 0 && length + bytes > maxLength_) break;
        kept.append(c);
        length += bytes;
    }
    if (kept == text) return;
    // Keep the cursor where the user was typing, as far as the text still reaches.
    const int position = std::min(textCursor().position(), static_cast<int>(kept.size()));
    constraining_ = true;
    setPlainText(kept);
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
    constraining_ = false;
}

void TKVMemo::LoadData()
{
    GuardInit(*this, [this] {
        TBaseDeviceMemoryItem &mem = RequireMem(*this);
        // Protected content would need the memory's permission; every memory grants it.
        const bool access = true;
        if (mem.IsOnBus()) setEnabled(!IsReadOnly() && access);
        const int addr = GetAddr();
        const int count = GetMaxVal();
        QString text;
        switch (GetDataType()) {
        case stString: {
            SetMaxLength(count);
            // All MaxVal bytes are fetched, also those after the end of the text: a store
            // writes every one of them.
            QByteArray bytes;
            for (int i = 0; i < count; ++i)
                bytes.append(static_cast<char>(mem.GetByte(addr + i)));
            QStringDecoder decoder("windows-1251");
            for (int i = 0; i < count; ++i) {
                const auto b = static_cast<std::uint8_t>(bytes[i]);
                if (b == 0) break;
                const char c = static_cast<char>(b);
                text += decoder.decode(QByteArrayView(&c, 1));
                if (OnLoad) OnLoad(this, b, text);
            }
            // The module keeps line breaks as CR LF.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            break;
        }
        case stArray: {
            SetMaxLength(255);
            QStringList lines;
            for (int i = 0; i < count; ++i) {
                QString line;
                if (OnLoad) OnLoad(this, mem.GetByte(addr + i), line);
                lines.append(line);
            }
            text = lines.join(QLatin1Char('\n'));
            break;
        }
        default:
            throw EComp::InvalidType(ComponentName(), GetDataType());
        }
        mark_->SetHasValue(true);
        setPlainText(text);
    });
}

void TKVMemo::StoreData()
{
    if (!HasValue()) return;
    switch (GetDataType()) {
    case stString: {
        QString text = Text();
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        QStringEncoder encoder("windows-1251");
        const QByteArray bytes = encoder.encode(text);
        // Refused before anything is written: a text the module cannot hold must not be
        // stored mangled.
        if (encoder.hasError())
            throw EComp(QString::fromUtf16(u"%1 (%2): Текст содержит символы вне кодировки 1251")
                            .arg(ComponentName(), GetCaption()));
        GuardInit(*this, [&] {
            TBaseDeviceMemoryItem &mem = RequireMem(*this);
            for (int i = 0; i < GetMaxVal(); ++i)
                mem.SetByte(GetAddr() + i,
                            i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0);
        });
        break;
    }
    case stArray:
        if (!Text().isEmpty()) return;
        GuardInit(*this, [this] {
            TBaseDeviceMemoryItem &mem = RequireMem(*this);
            for (int i = 0; i < GetMaxVal(); ++i)
                mem.SetByte(GetAddr() + i, 0);
        });
        break;
    default:
        break;
    }
}

void TKVMemo::SetDefault()
{
    // Counts as a change even when the text was already the default.
    mark_->SetHasValue(true);
    setPlainText(default_);
}

} // namespace korvan
