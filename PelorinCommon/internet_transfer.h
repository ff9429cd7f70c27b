// The transfer control that PelorinHttp and the updater drive: one HTTP GET
// or HEAD at a time over Qt Network, reported through StateChanged.
//
// A transfer runs from Execute until StillExecuting turns false. Its states:
// icResponseReceived (8) when the final response headers are in (redirects
// are followed), then icResponseCompleted (12) for a successful response, or
// icError (11) for a failure before any body was handed out: no connection,
// an HTTP error status (the body of an error page is not handed out), the
// request time-out. The handler of state 12 reads the body with GetChunk;
// GetChunk waits, running pending events, for data that is still on its way,
// so a long download shows its progress chunk by chunk. StillExecuting stays
// true until that handler returns and the response is complete. A transfer
// that breaks while the handler reads makes GetChunk raise a run-time error.
//
// A body counts only when its framing says it is whole: its Content-length
// reached or its last chunk read. A body ended by the connection closing is
// refused, since the close of a cut connection looks the same. Every transfer
// has an overall Deadline and a MaxBodySize; one that passes either fails, and
// so does one running when the program is asked to quit (gui::quitPending).
//
// States 12 and 11 are delivered from the event loop (a caller's DoEvents),
// never from inside Execute.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>

class QNetworkReply;

// The byte count a Content-length header announces: -1 when the header is
// empty or missing; nothing when it is not one plain decimal count that fits
// 63 bits, which no whole body can have.
std::optional<qint64> ParseContentLength(const QString& text);

class InternetTransfer : public QObject {
    Q_OBJECT
public:
    enum State : int16_t {
        icNone = 0,
        icResolvingHost = 1,
        icHostResolved = 2,
        icConnecting = 3,
        icConnected = 4,
        icRequesting = 5,
        icRequestSent = 6,
        icReceivingResponse = 7,
        icResponseReceived = 8,
        icDisconnecting = 9,
        icDisconnected = 10,
        icError = 11,
        icResponseCompleted = 12,
    };

    // Run-time errors the control raises (vb::Error numbers).
    static constexpr int32_t kStillExecuting = 35764;
    static constexpr int32_t kUnsupportedOperation = 35750;
    static constexpr int32_t kInvalidUrl = 35751;
    static constexpr int32_t kTransferFailed = 35752;

    explicit InternetTransfer(QObject* parent = nullptr);
    ~InternetTransfer() override;

    // Seconds without progress after which a transfer fails (0: never).
    int32_t RequestTimeout = 60;
    // Seconds from Execute after which a transfer fails however it goes.
    int32_t Deadline = 300;
    // Bytes of body beyond which a transfer fails; a larger announced
    // Content-length fails it before any byte is read.
    qint64 MaxBodySize = qint64(512) * 1024 * 1024;

    // Starts a "GET" (also for an empty operation) or a "HEAD". Raises
    // kStillExecuting while a transfer runs, kInvalidUrl for a URL that is
    // not http or https, kUnsupportedOperation for other operations.
    void Execute(const QString& URL, const QString& Operation = QString());
    bool StillExecuting() const;
    // The next `size` bytes of the body (fewer only at its end); empty at its
    // end, after Cancel, or outside a response. Raises kTransferFailed when the transfer broke.
    QByteArray GetChunk(int32_t size);
    // The named response header (any case), or every header as
    // "Name: value" lines joined by CR LF when `name` is empty.
    QString GetHeader(const QString& name = QString()) const;
    // Ends the running transfer; no further state is reported for it.
    void Cancel();

    int32_t ResponseCode() const { return responseCode_; }
    QString ResponseInfo() const { return responseInfo_; }
    // The charset named by the response's Content-Type, "" when none.
    QString ResponseCharset() const;
    // True when the last transfer failed because the server's certificate
    // could not be verified (an https peer that is not who it claims to be).
    bool CertificateRejected() const;
    // True when the last transfer failed by its deadline or its size limit.
    bool TimedOut() const { return timedOut_; }
    bool TooLarge() const { return tooLarge_; }

Q_SIGNALS:
    void StateChanged(int16_t State);

private:
    void onMetaData();
    void onFinished();
    void deliver(State state);
    void finishIfDone();
    bool failed() const;
    void fail(bool& reason);
    bool overDeadline() const;
    void checkLimits(qint64 received, qint64 total);
    QString failureText() const;

    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    bool running_ = false;
    bool replyFinished_ = false;
    bool completedQueued_ = false;
    bool completedDelivered_ = false;
    bool inHandler_ = false;
    bool cancelled_ = false;
    bool timedOut_ = false;
    bool tooLarge_ = false;
    bool unframed_ = false;
    bool isHead_ = false;
    qint64 handedOut_ = 0;
    QByteArray held_;  // body bytes taken from the reply, not handed out yet
    QElapsedTimer started_;
    QTimer deadlineTimer_;
    int32_t responseCode_ = 0;
    QString responseInfo_;
};
