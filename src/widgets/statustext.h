#pragma once

#include <QLabel>
#include <QTimer>

namespace korvan {

// The main window's status-bar text: a message says what just happened and goes away after
// ExpiryMs, so that it does not stand for minutes beside another page or another task.
// Show(text, true) keeps a text until the next one (a state that lasts, such as
// "Закрытие соединения...").
class TStatusText : public QLabel
{
    Q_OBJECT

public:
    static constexpr int DefaultExpiryMs = 10000;

    explicit TStatusText(QWidget *parent = nullptr);

    void Show(const QString &text, bool lasting = false);
    void SetExpiry(int ms) { expiryMs_ = ms; }
    int Expiry() const { return expiryMs_; }
    bool Expiring() const { return timer_.isActive(); }

private:
    QTimer timer_;
    int expiryMs_ = DefaultExpiryMs;
};

} // namespace korvan
