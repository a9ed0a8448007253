#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "korvanerror.h"
#include "lanmsg.h"
#include "linkbackend.h"
#include "linkcore.h"
#include "logsink.h"

namespace korvan {

class TReceiver;

// Text of a notification code; "%s" is left for the caller to fill.
QString AdapterText(int code);

// Chooses the link backend for an adapter description: "sim[:options]" and other registered
// prefixes, a device path (starting with "/"), or an FTDI USB description.
void RegisterLinkBackend(const QString &prefix, TLinkBackendFactory factory);
std::unique_ptr<TLinkBackend> CreateLinkBackend(const QString &description);

// How a request is carried out: what counts as its answer, and how many times it is sent
// before it fails. Between tries the adapter waits PauseMs, so that a late answer to the
// previous try passes by before the request goes out again.
struct TRequestRule
{
    TAnswerShape Shape;
    int Tries = 1;
    int PauseMs = 0;
    // Retries are not noted in the log (the presence query of a module not seen yet: most
    // such modules are simply not installed).
    bool QuietRetries = false;
};

// The connection to the bus adapter: link life cycle, sending frames, the receive side and
// the request/answer transactions. All public operations run on the UI thread.
class TAdapter : public QObject
{
    Q_OBJECT

public:
    using TAnswer = std::array<std::uint8_t, LanMaxData>;
    // Called with the message and a handled flag the hook may set.
    using TMessageHook = std::function<void(TAdapter &, const TLanMsg &, bool &)>;
    using TMonitorHook = std::function<void(const TLanMsg &)>;

    static constexpr const char *DefaultDescription = "Korvan USB adapter";
    static constexpr int AckTimeoutMs = 500;

    explicit TAdapter(QObject *parent = nullptr);
    ~TAdapter() override;

    // The one adapter of the program, for pages that send through it directly.
    static TAdapter *Instance();

    // Link life cycle.
    bool Connect();
    bool Disconnect();
    void SetDescription(const QString &description);
    QString Description() const { return description_; }
    void SetSuspended(bool suspended) { suspended_ = suspended; }
    bool Suspended() const { return suspended_; }
    bool IsConnected() const { return connected_; }
    bool IsOffline() const { return suspended_ || !connected_; }
    // The last Connect failed because another program holds the port.
    bool PortBusy() const { return portBusy_; }
    // "порт /dev/ttyUSB0 занят другой программой"
    QString PortBusyText() const;
    bool IsIdle() const { return !sending_; }
    // Asks for a reconnection on the UI thread's next turn.
    void PostReconnect();

    // Sending.
    void SendFrame(std::uint8_t type, int length, const std::uint8_t *payload);
    void SendNextQueued();
    void CheckLink();
    // Whether the adapter acknowledged the last frame sent (false also when nothing was sent).
    bool LastFrameAcknowledged() const { return lastFrameAcked_; }

    // Transactions. Request and RequestNoData return true when the answer arrived; without
    // one they notify (or raise with RaiseOnTimeout) and return false. Only a whole answer
    // that fits the rule's shape counts; every try after the first is noted in the log.
    bool Request(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, int dataLen,
                 const std::uint8_t *data, TAnswer &answer, int timeoutMs,
                 const TRequestRule &rule = {});
    bool RequestNoData(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, TAnswer &answer,
                       const TRequestRule &rule = {});
    void Send(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, int dataLen,
              const std::uint8_t *data, bool isRequest, bool isAnswer);
    void SendAnswer(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, bool isRequest,
                    bool isAnswer);
    void Enqueue(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, int dataLen,
                 const std::uint8_t *data, bool isRequest, bool isAnswer);
    void EnqueueRequest(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd);
    int QueuedCount() const { return txQueue_.Count(); }
    // A wait of ms milliseconds as the link's time-outs take it (stretched in test runs).
    static int ScaledMs(int ms);
    // Answers heard that were not taken (see TLinkCore::Surplus).
    unsigned long SurplusAnswers() const { return core_.Surplus(); }
    // Waits up to ms (scaled) for a surplus answer beyond seen; true when one came.
    bool WaitSurplusAnswer(unsigned long seen, int ms)
    {
        return core_.WaitSurplus(seen, std::chrono::milliseconds(ScaledMs(ms)));
    }
    // Tries that had to be repeated since the adapter was created.
    int Retries() const { return retries_; }
    // The last answer a Request received, with its flags and data length.
    const TLanMsg &LastAnswer() const { return lastAnswer_; }

    bool RaiseOnTimeout() const { return raiseOnTimeout_; }
    void SetRaiseOnTimeout(bool on) { raiseOnTimeout_ = on; }

    // Hooks and the log.
    void SetMessageHook(TMessageHook hook) { messageHook_ = std::move(hook); }
    const TMessageHook &MessageHook() const { return messageHook_; }
    void SetMonitorHook(TMonitorHook hook) { monitorHook_ = std::move(hook); }
    bool HasMonitorHook() const { return static_cast<bool>(monitorHook_); }
    // The adapter owns its log sink; setting one makes its AddMessage the monitor hook.
    void SetLogger(std::unique_ptr<TLogSink> logger);
    TLogSink *Logger() const { return logger_.get(); }
    void Notify(int code, const QString &text);
    void NotifyCode(int code, int address = 0);

    bool TakeReceived(TLanMsg &msg) { return core_.RxQueue.Take(msg); }
    std::uint8_t LineStatus() const;
    // First data byte of the last broadcast mode report (command 7).
    std::uint8_t LastMode() const { return lastMode_; }
    void SetLastMode(std::uint8_t mode) { lastMode_ = mode; }
    bool IsBroadcastMasked(std::uint8_t cmd) const;

    // Messages lost to a full receive ring since the link opened.
    unsigned long RxOverflows() const;
    // Messages lost to a full receive ring since the adapter was created, as far as they
    // have been noted in the log ("пропущено N сообщений").
    unsigned long LostMessages() const { return lost_; }
    TLinkBackend *Backend() const { return backend_.get(); }
    // The shared receive state, for diagnostics and tests.
    TLinkCore &Core() { return core_; }

    // Processes one received message as the window procedure does (poll answer, mode
    // suppression, message hook, broadcast mask, monitor hook).
    void ProcessMessage(const TLanMsg &msg);

signals:
    void connectedChanged(bool connected);

private:
    bool OpenLink();
    void CloseLink();
    void OnMessageQueued();
    void OnLinkLost();
    void OnMessagesLost(unsigned long count);

    TLinkCore core_;
    TMsgList txQueue_{TLinkCore::QueueCapacity};
    std::unique_ptr<TLinkBackend> backend_;
    std::unique_ptr<TReceiver> receiver_;
    std::unique_ptr<TLogSink> logger_;
    TMessageHook messageHook_;
    TMonitorHook monitorHook_;
    QString description_ = QString::fromLatin1(DefaultDescription);
    std::array<bool, 128> broadcastMask_{};
    bool connected_ = false;
    bool portBusy_ = false;
    bool suspended_ = false;
    bool sending_ = false;
    bool linkOpen_ = false;
    bool raiseOnTimeout_ = false;
    bool inRequest_ = false;
    bool lastFrameAcked_ = false;
    std::uint8_t lastMode_ = 0;
    TLanMsg lastAnswer_;
    int retries_ = 0;
    unsigned long lost_ = 0;
    std::atomic<bool> linkLost_{false};
};

} // namespace korvan
