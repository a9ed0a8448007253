/*
 * Runs the bus adapter link on the UI thread. Connect opens a backend chosen from the description
 * and starts a receiver thread whose callbacks only post work back through queued invocations.
 * SendFrame writes one encoded frame and waits for the adapter's acknowledgement; Send and Request
 * build bus frames on top of it, and Request also waits in the shared TLinkCore for an answer,
 * retrying per a TRequestRule. Received messages pass through ProcessMessage to the message hook,
 * the broadcast mask and the monitor hook, which by default feeds the owned log sink.
 */
#include "adapter.h"

#include <algorithm>
#include <map>
#include <thread>

#include "adapterframe.h"
#include "common/plural.h"
#include "adaptertexts.h"
#include "lannodes.h"
#include "noticelist.h"
#include "receiver.h"

namespace korvan {

namespace {
// The most recently constructed adapter, returned by Instance; the destructor clears it only while
// it still points to that adapter.
TAdapter *g_adapter = nullptr;

// Test runs on a loaded machine under sanitizers may stretch every time-out by a whole
// factor (KORVAN_TIMEOUT_SCALE, 1 to 20); the program itself always runs with 1.
int TimeoutScale()
{
    // Read once on first use; an unset, non-numeric or out-of-range value gives 1, so
    // KORVAN_TIMEOUT_SCALE=40 leaves time-outs unscaled.
    static const int scale = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("KORVAN_TIMEOUT_SCALE", &ok);
        return ok && v >= 1 && v <= 20 ? v : 1;
    }();
    return scale;
}
} // namespace

QString AdapterText(int code)
{
    static const char16_t *const texts[NoticeCount] = {
        u"%s не отвечает на запрос",
        u"ошибка при передаче данных в сеть",
        u"адаптер не найден",
        u"высокий уровень помех в сети",
        u"внутренняя ошибка #1",
        u"внутренняя ошибка #2",
        u"неверный формат сообщения",
        u"внутренняя ошибка #4",
        u"слишком длинное сообщение",
        u"\"%s\": отказано в доступе",
        u"адаптер обнаружен",
        u"сеть недоступна",
        u"сеть обнаружена",
        u"пропущены сообщения",
        u"порт %s занят другой программой",
    };
    // Codes outside the table give an empty text instead of reading past it.
    if (code < 0 || code >= NoticeCount)
        return {};
    return QString::fromUtf16(texts[code]);
}

TAdapter::TAdapter(QObject *parent) : QObject(parent)
{
    // ProcessMessage keeps broadcasts of these commands away from the monitor hook.
    for (int cmd : {6, 8, 127})
        broadcastMask_[static_cast<std::size_t>(cmd)] = true;
    // A TNoticeList sink is installed at construction, so the monitor hook is already set before
    // any link opens.
    SetLogger(std::make_unique<TNoticeList>());
    g_adapter = this;
}

TAdapter::~TAdapter()
{
    if (g_adapter == this)
        g_adapter = nullptr;
    messageHook_ = nullptr;
    monitorHook_ = nullptr;
    CloseLink();
}

int TAdapter::ScaledMs(int ms)
{
    return ms * TimeoutScale();
}

TAdapter *TAdapter::Instance()
{
    return g_adapter;
}

void TAdapter::SetLogger(std::unique_ptr<TLogSink> logger)
{
    logger_ = std::move(logger);
    if (logger_) {
        TLogSink *sink = logger_.get();
        // The hook captures the raw sink; it is rebuilt in the same call that replaces the logger,
        // so here it never refers to a freed sink.
        monitorHook_ = [sink](const TLanMsg &msg) { sink->AddMessage(msg); };
    } else {
        monitorHook_ = nullptr;
    }
}

void TAdapter::Notify(int code, const QString &text)
{
    if (logger_)
        logger_->AddNotice(code, text);
}

void TAdapter::NotifyCode(int code, int address)
{
    QString text = AdapterText(code);
    // Every "%s" is replaced with the node name of the address; texts without "%s" are left
    // unchanged.
    text.replace(QStringLiteral("%s"), LanNodeName(address));
    Notify(code, text);
}

bool TAdapter::IsBroadcastMasked(std::uint8_t cmd) const
{
    // Commands 128 and above are never masked.
    return cmd < broadcastMask_.size() && broadcastMask_[cmd];
}

std::uint8_t TAdapter::LineStatus() const
{
    return receiver_ ? receiver_->LineStatus() : 0;
}

unsigned long TAdapter::RxOverflows() const
{
    return receiver_ ? receiver_->Overflows() : 0;
}

void TAdapter::SetDescription(const QString &description)
{
    // A new description always drops the current link and connects again with the new one at once.
    Disconnect();
    description_ = description;
    Connect();
}

bool TAdapter::Connect()
{
    // While suspended, Connect reports failure without trying; PostReconnect lifts the suspension
    // first.
    if (suspended_)
        return false;
    if (connected_)
        Disconnect();
    connected_ = OpenLink();
    if (connected_) {
        NotifyCode(NoticeAdapterFound);
        emit connectedChanged(true);
    } else if (portBusy_) {
        Notify(NoticePortBusy, PortBusyText());
    }
    return connected_;
}

bool TAdapter::Disconnect()
{
    if (connected_) {
        CloseLink();
        connected_ = false;
        emit connectedChanged(false);
    }
    return true;
}

void TAdapter::PostReconnect()
{
    // Queued so the reconnection runs on a later turn of the UI thread. It lifts the suspension
    // that CheckLink sets, and exceptions from Connect end there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            SetSuspended(false);
            try {
                Connect();
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}

bool TAdapter::OpenLink()
{
    if (linkOpen_)
        CloseLink();
    portBusy_ = false;
    // On failure the backend is dropped, and portBusy_ records whether it reported the port held
    // elsewhere; Busy is read before the reset.
    backend_ = CreateLinkBackend(description_);
    if (!backend_ || !backend_->Open()) {
        portBusy_ = backend_ && backend_->Busy();
        backend_.reset();
        return false;
    }
    // linkLost_ is atomic because the receiver thread sets it directly in the LinkLost callback,
    // while OnLinkLost and CheckLink read it on the UI thread.
    linkLost_ = false;
    TReceiver::Callbacks callbacks;
    // The receiver thread only posts; everything else happens on the UI thread.
    callbacks.MessageQueued = [this] {
        QMetaObject::invokeMethod(this, [this] { OnMessageQueued(); }, Qt::QueuedConnection);
    };
    callbacks.Notice = [this](int code) {
        QMetaObject::invokeMethod(this, [this, code] { NotifyCode(code); }, Qt::QueuedConnection);
    };
    callbacks.Lost = [this](unsigned long count) {
        QMetaObject::invokeMethod(this, [this, count] { OnMessagesLost(count); },
                                  Qt::QueuedConnection);
    };
    callbacks.LinkLost = [this] {
        linkLost_ = true;
        QMetaObject::invokeMethod(this, [this] { OnLinkLost(); }, Qt::QueuedConnection);
    };
    // The receiver holds the backend and the core by reference, so it must stop before the backend
    // is released; CloseLink keeps that order.
    receiver_ = std::make_unique<TReceiver>(*backend_, core_, std::move(callbacks));
    receiver_->Start();
    linkOpen_ = true;
    return true;
}

void TAdapter::CloseLink()
{
    if (!linkOpen_)
        return;
    // The receiver is stopped first, so no callback runs while it and the backend are freed;
    // messages it counted but never reported are logged only after it stops.
    receiver_->Stop();
    const unsigned long unreported = receiver_->Unreported();
    receiver_.reset();
    if (unreported > 0)
        OnMessagesLost(unreported);
    backend_->Close();
    backend_.reset();
    linkOpen_ = false;
}

// Runs as a posted call; the flag check skips a link that was closed since, or reopened, in which
// case OpenLink has reset linkLost_.
void TAdapter::OnLinkLost()
{
    // The receiver saw the adapter vanish: the same as a failed status query.
    if (linkOpen_ && linkLost_)
        CheckLink();
}

QString TAdapter::PortBusyText() const
{
    return AdapterText(NoticePortBusy).replace(QStringLiteral("%s"), description_);
}

void TAdapter::OnMessagesLost(unsigned long count)
{
    // lost_ keeps adding up over the adapter's life, across link reopenings.
    lost_ += count;
    Notify(NoticeLost, QString::fromUtf16(u"пропущено ") +
                           CountText(static_cast<long long>(count), u"сообщение",
                                     u"сообщения", u"сообщений"));
}

void TAdapter::CheckLink()
{
    if (!linkOpen_)
        return;
    // A link not flagged lost is asked for its status, and only a failed check or the lost flag
    // tears it down.
    if (!linkLost_ && backend_->CheckStatus())
        return;
    const bool wasConnected = connected_;
    connected_ = false;
    // Suspension makes IsOffline true and makes Connect refuse, so sends and requests stop until
    // PostReconnect or SetSuspended(false).
    suspended_ = true;
    NotifyCode(NoticeAdapterLost);
    CloseLink();
    if (wasConnected)
        emit connectedChanged(false);
}

void TAdapter::SendFrame(std::uint8_t type, int length, const std::uint8_t *payload)
{
    // The flag is cleared before any early return, so LastFrameAcknowledged is false whenever this
    // call sent nothing.
    lastFrameAcked_ = false;
    // A frame sent while another frame is still being sent is dropped.
    if (sending_)
        return;
    if (!connected_ && !Connect())
        return;
    sending_ = true;
    // The guard resets sending_ on every exit, including an exception from the backend.
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard{sending_};

    const std::vector<std::uint8_t> image = EncodeAdapterFrame(type, payload, length);
    // The acknowledgement is cleared before writing, so an earlier one is not taken for this
    // frame's.
    core_.ClearAck();
    const int written = backend_->Write(image.data(), static_cast<int>(image.size()));
    // A negative write counts as a lost adapter and disconnects; a short write is only a send
    // error, and the link stays open.
    if (written < 0) {
        NotifyCode(NoticeAdapterLost);
        Disconnect();
        return;
    }
    if (written < static_cast<int>(image.size())) {
        NotifyCode(NoticeSendError);
        return;
    }
    if (core_.WaitAck(std::chrono::milliseconds(AckTimeoutMs * TimeoutScale()))) {
        lastFrameAcked_ = true;
        return;
    }
    // For FrameSend a missing acknowledgement only leaves lastFrameAcked_ false; other frame types
    // report the adapter as lost.
    if (type != FrameSend)
        NotifyCode(NoticeAdapterLost);
}

void TAdapter::SendNextQueued()
{
    TLanMsg msg;
    // An empty queue is used as the moment to check the link instead.
    if (!txQueue_.Take(msg)) {
        CheckLink();
        return;
    }
    Send(msg.Src, msg.Dst, msg.Cmd, msg.DataLen, msg.Data.data(), msg.IsRequest, msg.IsAnswer);
}

bool TAdapter::Request(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, int dataLen,
                       const std::uint8_t *data, TAnswer &answer, int timeoutMs,
                       const TRequestRule &rule)
{
    if (IsOffline())
        return false;
    // Only one request may be pending in the core at a time; a nested request raises the internal
    // error.
    if (core_.RequestPending())
        throw EAdapter(NoticeInternal1, AdapterText(NoticeInternal1));
    TBusFrame frame;
    if (!EncodeBusFrame(false, true, src, dst, cmd, dataLen, data, frame)) {
        NotifyCode(NoticeBadFormat);
        return false;
    }
    // The buffer is zeroed before the first try and filled only on success, so a failed request
    // leaves all zeros.
    answer.fill(0);

    // EndGuard ends the request in the core on every exit path, including exceptions.
    struct EndGuard
    {
        TLinkCore &core;
        ~EndGuard() { core.EndRequest(); }
    } endGuard{core_};

    // Tries below 1 still send once. With Tries 3 and PauseMs 50, up to three sends go out, with a
    // 50 ms (scaled) pause before the second and third, each noted as "повтор 2 из 3" and "повтор
    // 3 из 3" unless QuietRetries is set.
    const int tries = std::max(1, rule.Tries);
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (attempt > 1) {
            // Whatever arrives during the pause (a late answer to the last try) is not taken
            // for the answer to the next one.
            core_.EndRequest();
            if (rule.PauseMs > 0)
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(rule.PauseMs * TimeoutScale()));
            // If the link went offline during the pause, no further tries are made and the
            // time-out path follows.
            if (IsOffline()) break;
            ++retries_;
            if (!rule.QuietRetries) {
                const QString text =
                    QString::fromUtf16(u"%1 не отвечает на запрос, повтор %2 из %3")
                        .arg(LanNodeName(dst))
                        .arg(attempt)
                        .arg(tries);
                Notify(NoticeNoAnswer, text);
            }
        }
        core_.BeginRequest(src, dst, cmd, rule.Shape);
        try {
            SendFrame(FrameSend, frame.Length, frame.Bytes.data());
        } catch (...) {
            NotifyCode(NoticeSendError);
            continue;
        }
        core_.MarkSent();
        // The wait result only says that something arrived; only an answered core counts. Anything
        // else that arrived is logged as noise, and the next try follows.
        const bool event = core_.WaitAnswer(std::chrono::milliseconds(timeoutMs * TimeoutScale()));
        if (event && core_.Answered()) {
            lastAnswer_ = core_.Pending();
            answer = lastAnswer_.Data;
            return true;
        }
        if (event) NotifyCode(NoticeNoise);
    }
    core_.EndRequest();
    // With RaiseOnTimeout the failure is thrown instead of logged.
    if (raiseOnTimeout_) {
        QString text = AdapterText(NoticeNoAnswer);
        text.replace(QStringLiteral("%s"), LanNodeName(dst));
        throw EAdapter(NoticeNoAnswer, text);
    }
    NotifyCode(NoticeNoAnswer, dst);
    return false;
}

bool TAdapter::RequestNoData(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, TAnswer &answer,
                             const TRequestRule &rule)
{
    // A fixed 100 ms time-out, before scaling.
    return Request(src, dst, cmd, 0, nullptr, answer, 100, rule);
}

void TAdapter::Send(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, int dataLen,
                    const std::uint8_t *data, bool isRequest, bool isAnswer)
{
    lastFrameAcked_ = false;
    if (IsOffline())
        return;
    TBusFrame frame;
    if (!EncodeBusFrame(isAnswer, isRequest, src, dst, cmd, dataLen, data, frame)) {
        NotifyCode(NoticeBadFormat);
        return;
    }
    SendFrame(FrameSend, frame.Length, frame.Bytes.data());
}

void TAdapter::SendAnswer(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, bool isRequest,
                          bool isAnswer)
{
    Send(src, dst, cmd, 0, nullptr, isRequest, isAnswer);
}

void TAdapter::Enqueue(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, int dataLen,
                       const std::uint8_t *data, bool isRequest, bool isAnswer)
{
    // A full queue drops the message without a notice; a negative or too long data length is
    // logged as a bad format.
    if (txQueue_.IsFull())
        return;
    if (dataLen < 0 || dataLen > LanMaxData) {
        NotifyCode(NoticeBadFormat);
        return;
    }
    TLanMsg msg;
    msg.Src = src;
    msg.Dst = dst;
    msg.Cmd = cmd;
    msg.DataLen = static_cast<std::uint8_t>(dataLen);
    for (int i = 0; i < dataLen; ++i)
        msg.Data[static_cast<std::size_t>(i)] = data[i];
    msg.IsRequest = isRequest;
    msg.IsAnswer = isAnswer;
    txQueue_.Put(msg);
}

void TAdapter::EnqueueRequest(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd)
{
    Enqueue(src, dst, cmd, 0, nullptr, true, false);
}

void TAdapter::OnMessageQueued()
{
    TLanMsg msg;
    if (TakeReceived(msg))
        ProcessMessage(msg);
}

void TAdapter::ProcessMessage(const TLanMsg &msg)
{
    // A request with command 1 is answered at once, from AddrPC to its sender, before any hook
    // sees it.
    if (msg.Cmd == 1 && msg.IsRequest)
        SendAnswer(AddrPC, msg.Src, 1, false, true);

    bool showIt = true;
    // A broadcast mode report whose first data byte equals the previous one is kept from the
    // monitor but still reaches the message hook; lastMode_ always takes the newest byte.
    if (msg.Dst == 0 && msg.Cmd == 7) {
        if (msg.FirstDataByte() == lastMode_)
            showIt = false;
        lastMode_ = msg.FirstDataByte();
    }
    bool handled = false;
    if (messageHook_)
        messageHook_(*this, msg, handled);
    // A hook that sets handled stops all further processing; masked broadcasts still reach the
    // message hook but never the monitor.
    if (handled)
        return;
    if (msg.Dst == 0 && IsBroadcastMasked(msg.Cmd))
        return;
    if (monitorHook_ && showIt)
        monitorHook_(msg);
}

} // namespace korvan
