#pragma once

#include <stdexcept>

#include <QString>

namespace korvan {

// Base of the program's exceptions: carries the Russian text for the user.
class EKorvan : public std::runtime_error
{
public:
    explicit EKorvan(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &Text() const { return text_; }

private:
    QString text_;
};

// A bus-link failure; the adapter has reported it already, so the GUI shows nothing.
class EAdapter : public EKorvan
{
public:
    EAdapter(int code, const QString &text) : EKorvan(text), Code(code) {}
    int Code;
};

// The text for the user of any exception: the program's own Russian text, or what().
inline QString ErrorText(const std::exception &e)
{
    if (const auto *k = dynamic_cast<const EKorvan *>(&e)) return k->Text();
    return QString::fromLocal8Bit(e.what());
}

} // namespace korvan
