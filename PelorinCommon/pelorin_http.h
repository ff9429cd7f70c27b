// Fetches one URL with an HTTP GET and returns the body as text, waiting by
// running pending events (the caller's timers and clicks go on meanwhile).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "PelorinCommon/internet_transfer.h"

class PelorinHttp {
public:
    // Creates the transfer control.
    PelorinHttp();
    ~PelorinHttp();
    PelorinHttp(const PelorinHttp&) = delete;
    PelorinHttp& operator=(const PelorinHttp&) = delete;

    // The body, or "" on any failure: no connection, an HTTP error status, a
    // transfer that broke off or passed its deadline (60 s) or size limit
    // (1 MiB; both set on Transfer()), a bad URL, the program quitting. Text in the charset the
    // response names, else in the system code page.
    QString ExecuteUrl(const QString& URL);

    // On state 12 collects the body in chunks of 1024 bytes until an empty
    // one; a failure sets the error flag and cancels the transfer.
    void Trans_StateChanged(int16_t State);

    // The control, for its request time-out, deadline and size limit.
    InternetTransfer& Transfer() { return *Trans; }

private:
    void WaitForTransfer();

    std::unique_ptr<InternetTransfer> Trans;
    QByteArray body_;
    bool error_ = false;
};
