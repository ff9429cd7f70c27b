#include "PelorinCommon/internet_transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "PelorinCommon/user_trusted_roots.h"
#include "platform/gui/nested_events.h"
#include "platform/vb/vb.h"

namespace {
// How long one round of waiting for more of the body lasts (milliseconds).
constexpr int kWaitSlice = 20;
// Body bytes the reply holds before it stops reading from the connection, so
// a body the handler has not read yet (or a flood) is not kept whole in memory.
// Set before the request goes out: until the reply has a limit, the network
// thread reads the body as fast as it comes, however busy the program is.
constexpr qint64 kReadBuffer = 256 * 1024;
}  // namespace

std::optional<qint64> ParseContentLength(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return -1;
    // At most 18 digits: every such count fits, and no file is that large.
    if (digits.size() > 18) return std::nullopt;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    return digits.toLongLong();
}

InternetTransfer::InternetTransfer(QObject* parent) : QObject(parent) {
    deadlineTimer_.setSingleShot(true);
    connect(&deadlineTimer_, &QTimer::timeout, this, [this] {
        if (running_ && reply_ && !replyFinished_) fail(timedOut_);
    });
}

InternetTransfer::~InternetTransfer() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_.data();
    }
}

void InternetTransfer::Execute(const QString& URL, const QString& Operation) {
    if (StillExecuting())
        vb::Err().Raise(kStillExecuting, QStringLiteral("Still executing last request"));
    const QString operation = Operation.trimmed().toUpper();
    if (!operation.isEmpty() && operation != QLatin1String("GET") &&
        operation != QLatin1String("HEAD"))
        vb::Err().Raise(kUnsupportedOperation,
                        QStringLiteral("Unsupported operation: ") + Operation);
    const QUrl url(URL.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        vb::Err().Raise(kInvalidUrl, QStringLiteral("URL is malformed: ") + URL);

    if (reply_) {
        reply_->disconnect(this);
        reply_->deleteLater();
    }
    QNetworkRequest request(url);
    // The body arrives as the server sent it, so Content-length counts the bytes handed out.
    request.setRawHeader("Accept-Encoding", "identity");
    // HTTP/1.1 only: over HTTP/2 the reply takes in the body as fast as the
    // server sends it, whatever its read buffer, so a body that comes faster
    // than it is written out would pile up in memory.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (RequestTimeout > 0) request.setTransferTimeout(RequestTimeout * 1000);
    request.setSslConfiguration(WithUserTrustedRoots(QSslConfiguration::defaultConfiguration()));

    running_ = true;
    replyFinished_ = completedQueued_ = completedDelivered_ = inHandler_ = cancelled_ = timedOut_ =
        tooLarge_ = unframed_ = false;
    handedOut_ = 0;
    held_.clear();
    responseCode_ = 0;
    responseInfo_.clear();
    isHead_ = operation == QLatin1String("HEAD");
    started_.start();
    if (Deadline > 0) deadlineTimer_.start(Deadline * 1000);
    reply_ = isHead_ ? manager_.head(request) : manager_.get(request);
    reply_->setReadBufferSize(kReadBuffer);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &InternetTransfer::onMetaData);
    connect(reply_, &QNetworkReply::finished, this, &InternetTransfer::onFinished);
    connect(reply_, &QNetworkReply::downloadProgress, this, &InternetTransfer::checkLimits);
}

// Ends the reply as failed for `reason` (the deadline, the size limit, a body
// without framing); its finish then reports the failure.
void InternetTransfer::fail(bool& reason) {
    reason = true;
    responseInfo_ = failureText();
    if (reply_ && !reply_->isFinished() && reply_->error() == QNetworkReply::NoError)
        reply_->abort();
}

bool InternetTransfer::overDeadline() const {
    return Deadline > 0 && started_.isValid() && started_.elapsed() >= Deadline * 1000LL;
}

void InternetTransfer::checkLimits(qint64 received, qint64 total) {
    if (!running_ || isHead_ || tooLarge_ || MaxBodySize <= 0) return;
    if (received > MaxBodySize || total > MaxBodySize) fail(tooLarge_);
}

bool InternetTransfer::StillExecuting() const {
    return running_;
}

void InternetTransfer::onMetaData() {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    responseCode_ = status;
    responseInfo_ = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // A redirect is followed; only the final response counts.
    if (status >= 300 && status < 400 &&
        reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    Q_EMIT StateChanged(icResponseReceived);
    if (!reply_ || cancelled_) return;
    if (status < 200 || status >= 300) {
        // The body of an error page is never handed out: the transfer fails
        // now, rather than when a body that nobody reads has come whole. (A
        // redirect's is the network layer's, which follows it.)
        if (status >= 400 && !reply_->isFinished()) reply_->abort();
        return;
    }
    if (!isHead_) {
        const bool chunked = reply_->rawHeader("Transfer-Encoding").toLower().contains("chunked");
        const auto length =
            ParseContentLength(QString::fromLatin1(reply_->rawHeader("Content-Length")));
        if (!chunked && (!length || *length < 0)) {
            // Ended by the connection's close only (a cut looks the same), or
            // framed by a length that is no count.
            fail(unframed_);
            return;
        }
        if (!chunked && MaxBodySize > 0 && *length > MaxBodySize) {
            fail(tooLarge_);
            return;
        }
    }
    if (!completedQueued_) {
        completedQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { deliver(icResponseCompleted); }, Qt::QueuedConnection);
    }
}

bool InternetTransfer::failed() const {
    return timedOut_ || tooLarge_ || unframed_ ||
           (reply_ && reply_->error() != QNetworkReply::NoError);
}

void InternetTransfer::onFinished() {
    replyFinished_ = true;
    deadlineTimer_.stop();
    if (cancelled_) return;
    if (!completedQueued_) {
        if (reply_) {
            responseCode_ = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (failed() && responseInfo_.isEmpty()) responseInfo_ = failureText();
        }
        completedQueued_ = true;
        const State state = failed() ? icError : icResponseCompleted;
        QMetaObject::invokeMethod(
            this, [this, state] { deliver(state); }, Qt::QueuedConnection);
        return;
    }
    finishIfDone();
}

void InternetTransfer::deliver(State state) {
    if (cancelled_ || !running_) return;
    completedDelivered_ = true;
    inHandler_ = true;
    Q_EMIT StateChanged(state);
    inHandler_ = false;
    if (state == icError) running_ = false;
    finishIfDone();
}

// The transfer ends once its response is complete and the handler of the
// completed state has run; a completed state still queued keeps it running.
void InternetTransfer::finishIfDone() {
    if (replyFinished_ && completedDelivered_ && !inHandler_) running_ = false;
}

QByteArray InternetTransfer::GetChunk(int32_t size) {
    if (!reply_ || cancelled_ || size <= 0) return QByteArray();
    // What the reply holds is taken into our own buffer at once: the reply
    // reads more of the connection only after its own buffer was read empty,
    // so waiting there for a whole chunk would wait for ever behind a rest
    // smaller than the chunk (or behind a chunk larger than its buffer).
    // Only while less than a chunk is held, though: taken on every call, a
    // body that comes faster than the handler writes it would pile up here.
    const auto take = [&] {
        if (reply_ && held_.size() < size) held_ += reply_->readAll();
    };
    const auto waiting = [&] {
        take();
        return reply_ && held_.size() < size && !replyFinished_ && !cancelled_ && !failed();
    };
    QElapsedTimer waited;
    waited.start();
    while (waiting()) {
        if (gui::quitPending()) {
            // The program is quitting: the transfer ends now, not at its deadline.
            Cancel();
            vb::Err().Raise(kTransferFailed, QStringLiteral("Cancelled: the program is quitting"));
        }
        if (overDeadline()) {
            fail(timedOut_);
            break;
        }
        // The reply's data and end may already be queued behind the event
        // whose handler called us (the completed state): a nested event loop
        // does not deliver events queued before it started, so they are
        // delivered here, and the wait below is short so this runs again.
        QCoreApplication::sendPostedEvents();
        if (!waiting()) break;
        if (RequestTimeout > 0 && waited.elapsed() >= RequestTimeout * 1000LL) {
            // Our own watch as well: a reply whose connection went away does
            // not always report it, and the wait must not outlast the time-out.
            timedOut_ = true;
            break;
        }
        QEventLoop wait;
        connect(reply_, &QNetworkReply::readyRead, &wait, &QEventLoop::quit);
        connect(reply_, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        connect(reply_, &QNetworkReply::errorOccurred, &wait, &QEventLoop::quit);
        QTimer::singleShot(kWaitSlice, &wait, &QEventLoop::quit);
        const gui::NestedEvents nested;
        wait.exec();
    }
    if (!reply_) return QByteArray();
    if (cancelled_) return QByteArray();
    if (failed()) vb::Err().Raise(kTransferFailed, failureText());
    take();
    QByteArray chunk = held_.left(size);
    held_.remove(0, chunk.size());
    handedOut_ += chunk.size();
    if (MaxBodySize > 0 && handedOut_ > MaxBodySize) {
        fail(tooLarge_);
        vb::Err().Raise(kTransferFailed, failureText());
    }
    return chunk;
}

QString InternetTransfer::failureText() const {
    if (timedOut_) return QStringLiteral("Request timed out");
    if (tooLarge_) return QStringLiteral("Response larger than allowed");
    if (unframed_) return QStringLiteral("Response without a length");
    return reply_ ? reply_->errorString() : QString();
}

QString InternetTransfer::GetHeader(const QString& name) const {
    if (!reply_) return QString();
    if (!name.isEmpty()) return QString::fromLatin1(reply_->rawHeader(name.toLatin1()));
    QStringList lines;
    for (const auto& [key, value] : reply_->rawHeaderPairs())
        lines << QString::fromLatin1(key) + QStringLiteral(": ") + QString::fromLatin1(value);
    return lines.join(vb::vbCrLf);
}

QString InternetTransfer::ResponseCharset() const {
    if (!reply_) return QString();
    const QString type = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
    for (const QString& part : type.split(u';')) {
        const QString p = part.trimmed();
        if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            return p.mid(8).remove(u'"').trimmed();
    }
    return QString();
}

bool InternetTransfer::CertificateRejected() const {
    return reply_ && reply_->error() == QNetworkReply::SslHandshakeFailedError;
}

void InternetTransfer::Cancel() {
    if (!running_) return;
    cancelled_ = true;
    running_ = false;
    if (!reply_) return;
    reply_->disconnect(this);
    // A reply that already failed (its finish may still be on its way) must
    // not be aborted: that would report a second error and it never finishes.
    if (reply_->error() == QNetworkReply::NoError && !reply_->isFinished()) reply_->abort();
}
