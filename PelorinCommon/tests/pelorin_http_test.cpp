// PelorinHttp and its transfer control against a real HTTP server on loopback.
#include "PelorinCommon/pelorin_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <memory>
#include <random>

#include "PelorinCommon/tests/peer_process.h"
#include "platform/core/codepage.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/test_application.h"
#include "platform/vb/vb.h"

namespace {

constexpr int kBigSize = 6 * 1024 * 1024 + 123;

QByteArray pageText() {
    QByteArray text;
    for (int i = 0; text.size() < 3000; ++i) text += QByteArray::number(i % 10);
    text.resize(3000);
    return text;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class PelorinHttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::TestCoreApplication();
        root = new QTemporaryDir;
        QByteArray big(kBigSize, '\0');
        std::mt19937 random(7);
        for (char& c : big) c = static_cast<char>(random());
        writeFile(root->filePath("big.bin"), big);
        bigHash = QCryptographicHash::hash(big, QCryptographicHash::Sha256);
        writeFile(root->filePath("page.txt"), pageText());
        // 1023 ASCII bytes and a Hangul syllable in code page 949 across the first chunk's end.
        writeFile(root->filePath("korean.txt"),
                  QByteArray(1023, 'k') +
                      QByteArray::fromStdString(platform::codepage::utf8ToCp949("한글 공지")));
        server = new testpeer::Peer(
            QStringLiteral("/usr/bin/python3"),
            {testpeer::sourceDir() + "/PelorinCommon/tests/http_peer.py", root->path()});
    }
    static void TearDownTestSuite() {
        delete server;
        delete root;
    }
    void SetUp() override { ASSERT_NE(server->port(), 0) << "the HTTP peer did not start"; }
    void TearDown() override { EXPECT_EQ(boxes.failures().join("\n"), QString()); }

    static QString url(const QString& path) {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path);
    }

    static void waitWhileRunning(InternetTransfer& trans) {
        while (trans.StillExecuting()) gui::DoEvents();
    }

    static inline QTemporaryDir* root = nullptr;
    static inline testpeer::Peer* server = nullptr;
    static inline QByteArray bigHash;
    gui::ScriptedMessageBoxes boxes;  // neither class shows a message
};

TEST_F(PelorinHttpTest, PageArrivesWholeWhileTheWaitRunsOtherEvents) {
    PelorinHttp http;
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    EXPECT_EQ(http.ExecuteUrl(url("/page.txt")), QString::fromLatin1(pageText()));
    EXPECT_TRUE(timerRan);
    // The same object fetches again, and a redirect is followed.
    EXPECT_EQ(http.ExecuteUrl(url("/redirect")), QString::fromLatin1(pageText()));
}

TEST_F(PelorinHttpTest, BodyComesInFullChunksThenAnEmptyOne) {
    InternetTransfer trans;
    std::vector<int> chunks;
    std::vector<int16_t> states;
    QObject::connect(&trans, &InternetTransfer::StateChanged, [&](int16_t state) {
        states.push_back(state);
        if (state != InternetTransfer::icResponseCompleted) return;
        for (;;) {
            const QByteArray chunk = trans.GetChunk(1024);
            chunks.push_back(static_cast<int>(chunk.size()));
            if (chunk.isEmpty()) break;
        }
    });
    trans.Execute(url("/page.txt"));
    EXPECT_TRUE(trans.StillExecuting());
    waitWhileRunning(trans);
    EXPECT_EQ(chunks, (std::vector<int>{1024, 1024, 952, 0}));
    EXPECT_EQ(states, (std::vector<int16_t>{InternetTransfer::icResponseReceived,
                                            InternetTransfer::icResponseCompleted}));
    EXPECT_EQ(trans.ResponseCode(), 200);
}

// The rest of the body and the end of the reply were already queued when the
// completed state's handler started waiting for them: the wait must see
// them, not sit until the request time-out.
TEST_F(PelorinHttpTest, BodyQueuedBehindTheCompletedStateStillArrives) {
    InternetTransfer trans;
    trans.RequestTimeout = 10;
    QByteArray body;
    bool failed = false;
    QObject::connect(&trans, &InternetTransfer::StateChanged, [&](int16_t state) {
        if (state != InternetTransfer::icResponseCompleted) return;
        try {
            for (QByteArray chunk; !(chunk = trans.GetChunk(1024)).isEmpty();) body += chunk;
        } catch (const vb::Error&) {
            failed = true;
            trans.Cancel();
        }
    });
    bool headers = false;
    QObject::connect(&trans, &InternetTransfer::StateChanged, [&](int16_t state) {
        headers = headers || state == InternetTransfer::icResponseReceived;
    });
    // The server sends the first half; once the headers are in, the second
    // half and the end arrive while no event is handled, so they queue up
    // behind the completed state.
    trans.Execute(url("/gated/page.txt"));
    while (!headers) gui::DoEvents();
    writeFile(root->filePath("gate"), "open");
    QThread::msleep(500);
    waitWhileRunning(trans);
    QFile::remove(root->filePath("gate"));
    // A wait that missed the queued events sits until the request time-out
    // and raises it, which the handler records as a failure.
    EXPECT_FALSE(failed);
    EXPECT_EQ(body, pageText());
}

TEST_F(PelorinHttpTest, DoubleByteTextSplitBetweenChunksStaysWhole) {
    PelorinHttp http;
    EXPECT_EQ(http.ExecuteUrl(url("/korean.txt")),
              QString(1023, u'k') + QStringLiteral("한글 공지"));
}

TEST_F(PelorinHttpTest, HeadReportsContentLengthWithoutABody) {
    InternetTransfer trans;
    QString length;
    QByteArray body;
    QObject::connect(&trans, &InternetTransfer::StateChanged, [&](int16_t state) {
        if (state != InternetTransfer::icResponseCompleted) return;
        length = trans.GetHeader("Content-length");
        body = trans.GetChunk(2048);
    });
    trans.Execute(url("/big.bin"), "HEAD");
    waitWhileRunning(trans);
    EXPECT_EQ(length, QString::number(kBigSize));
    EXPECT_TRUE(body.isEmpty());
    EXPECT_TRUE(trans.GetHeader().contains("Content-Length: " + QString::number(kBigSize)));
}

// The download as the updater runs it: size from the header, chunks of 2048
// bytes written to a file, progress after every chunk, events run between.
struct Download {
    QByteArray file;
    std::vector<qint64> progress;
    qint64 size = -1;
    bool error = false;
    int32_t errorNumber = 0;
};

Download download(InternetTransfer& trans, const QString& address,
                  const std::function<void()>& afterFirstChunk = {}, int chunkSize = 2048) {
    Download d;
    QObject::connect(&trans, &InternetTransfer::StateChanged, [&](int16_t state) {
        if (state != InternetTransfer::icResponseCompleted) return;
        try {
            d.size = trans.GetHeader("Content-length").toLongLong();
            for (;;) {
                const QByteArray chunk = trans.GetChunk(chunkSize);
                if (chunk.isEmpty()) break;
                EXPECT_LE(chunk.size(), chunkSize);
                d.file += chunk;
                d.progress.push_back(d.file.size());
                if (d.progress.size() == 1 && afterFirstChunk) afterFirstChunk();
                gui::DoEvents();
            }
        } catch (const vb::Error& e) {
            d.error = true;
            d.errorNumber = e.number();
            trans.Cancel();
        }
    });
    trans.Execute(address);
    while (trans.StillExecuting()) gui::DoEvents();
    return d;
}

TEST_F(PelorinHttpTest, LargeFileStreamsInChunksWithProgress) {
    InternetTransfer trans;
    // The server holds back the second half until the first chunk was handed
    // out, so the progress is seen while the file is still on its way.
    const Download d =
        download(trans, url("/gated/big.bin"), [] { writeFile(root->filePath("gate"), "open"); });
    QFile::remove(root->filePath("gate"));
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.size, kBigSize);
    EXPECT_EQ(d.progress.size(), static_cast<size_t>((kBigSize + 2047) / 2048));
    EXPECT_TRUE(std::is_sorted(d.progress.begin(), d.progress.end()));
    EXPECT_EQ(d.progress.back(), kBigSize);
    EXPECT_EQ(QCryptographicHash::hash(d.file, QCryptographicHash::Sha256), bigHash);
}

// The transfer reads only part of a large body from the connection until the
// part it holds was taken. Chunks larger than that part, or a rest smaller
// than a chunk left where the server paused (half of a size that is no
// multiple of the chunk), must still come whole rather than wait for data
// that is never read.
TEST_F(PelorinHttpTest, ChunksLargerThanWhatTheTransferHoldsComeWhole) {
    const struct {
        const char* path;
        int chunkSize;
    } cases[] = {
        {"/big.bin", 1024 * 1024}, {"/gated/big.bin", 1024 * 1024}, {"/gated/big.bin", 3000}};
    for (const auto& c : cases) {
        InternetTransfer trans;
        trans.RequestTimeout = 10;
        const Download d = download(
            trans, url(QString::fromLatin1(c.path)),
            [] { writeFile(root->filePath("gate"), "open"); }, c.chunkSize);
        QFile::remove(root->filePath("gate"));
        EXPECT_FALSE(d.error) << c.path << " " << c.chunkSize;
        EXPECT_EQ(d.progress.size(),
                  static_cast<size_t>((kBigSize + c.chunkSize - 1) / c.chunkSize))
            << c.path << " " << c.chunkSize;
        EXPECT_EQ(QCryptographicHash::hash(d.file, QCryptographicHash::Sha256), bigHash)
            << c.path << " " << c.chunkSize;
    }
}

TEST_F(PelorinHttpTest, ServerClosingMidTransferIsAFailure) {
    InternetTransfer trans;
    trans.RequestTimeout = 5;
    const Download d = download(trans, url("/broken"));
    EXPECT_TRUE(d.error);
    EXPECT_EQ(d.errorNumber, InternetTransfer::kTransferFailed);
    EXPECT_EQ(d.size, 3000000);
    EXPECT_LT(d.file.size(), 3000000);

    PelorinHttp http;
    http.Transfer().RequestTimeout = 5;
    EXPECT_EQ(http.ExecuteUrl(url("/broken")), QString());
}

TEST_F(PelorinHttpTest, FailuresReadAsEmpty) {
    // A port nobody listens on: bound but not listening, so it refuses and no
    // other program (another test's server) can take it meanwhile.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(ntohs(address.sin_port));

    PelorinHttp http;
    for (const QString& address :
         {url("/missing.txt"), refused, QStringLiteral("not a url"), QStringLiteral("ftp://x/")}) {
        EXPECT_EQ(http.ExecuteUrl(address), QString()) << address.toStdString();
    }
    ::close(held);
    // After the failures the same object still fetches.
    EXPECT_EQ(http.ExecuteUrl(url("/page.txt")), QString::fromLatin1(pageText()));
}

TEST_F(PelorinHttpTest, ErrorStatusEndsInTheErrorStateWithoutTheErrorPage) {
    InternetTransfer trans;
    std::vector<int16_t> states;
    QObject::connect(&trans, &InternetTransfer::StateChanged,
                     [&](int16_t state) { states.push_back(state); });
    trans.Execute(url("/missing.txt"));
    waitWhileRunning(trans);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), InternetTransfer::icError);
    EXPECT_EQ(std::count(states.begin(), states.end(), InternetTransfer::icResponseCompleted), 0);
    EXPECT_EQ(trans.ResponseCode(), 404);
}

TEST_F(PelorinHttpTest, SilentServerEndsAtTheRequestTimeout) {
    PelorinHttp http;
    http.Transfer().RequestTimeout = 1;
    EXPECT_EQ(http.ExecuteUrl(url("/silent")), QString());
    EXPECT_FALSE(http.Transfer().StillExecuting());
}

// The program may be busy elsewhere when a body starts to arrive (its
// events not run, the reply's headers not yet seen): the body waits in the
// connection meanwhile, and is not read into memory ahead of the program.
TEST_F(PelorinHttpTest, BodyWaitsInTheConnectionWhileTheProgramIsBusy) {
    const auto residentKb = [] {
        QFile f("/proc/self/status");
        if (!f.open(QIODevice::ReadOnly)) return qint64(0);
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).simplified().split(' ')[0].toLongLong();
        return qint64(0);
    };
    InternetTransfer trans;
    QByteArray first;
    QObject::connect(&trans, &InternetTransfer::StateChanged, [&](int16_t state) {
        if (state == InternetTransfer::icResponseCompleted) first = trans.GetChunk(2048);
    });
    const qint64 before = residentKb();
    trans.Execute(url("/flood"));
    QCoreApplication::processEvents();  // the request goes out
    QThread::sleep(3);                  // busy: the server could send it all meanwhile
    const qint64 grown = residentKb() - before;
    EXPECT_LT(grown, 64 * 1024) << grown << " KiB taken in while busy";
    while (trans.StillExecuting() && first.isEmpty()) gui::DoEvents();
    EXPECT_EQ(first, QByteArray(2048, 'f'));
    trans.Cancel();
}

TEST_F(PelorinHttpTest, SecondExecuteWhileRunningRaises) {
    InternetTransfer trans;
    trans.Execute(url("/page.txt"));
    try {
        trans.Execute(url("/page.txt"));
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), InternetTransfer::kStillExecuting);
    }
    trans.Cancel();
    EXPECT_FALSE(trans.StillExecuting());
}

}  // namespace
