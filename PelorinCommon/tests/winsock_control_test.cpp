// The socket control's own closes: neither Close nor the control's end while
// connected raise the Close event, which belongs to a close by the peer.
#include "PelorinCommon/winsock_control.h"
#include "platform/testing/test_application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <memory>

namespace {

class WinsockControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::TestCoreApplication(); }

    // A control connected to a local server, with its Close events counted.
    std::unique_ptr<WinsockControl> connectedControl() {
        auto control = std::make_unique<WinsockControl>();
        bool connected = false;
        QObject::connect(control.get(), &WinsockControl::ConnectEvent, &observer,
                         [&connected] { connected = true; });
        QObject::connect(control.get(), &WinsockControl::CloseEvent, &observer,
                         [this] { ++closeEvents; });
        control->RemoteHost = QStringLiteral("127.0.0.1");
        control->RemotePort = server.serverPort();
        control->Connect();
        const QDeadlineTimer deadline(5000);
        while (!connected && !deadline.hasExpired()) QCoreApplication::processEvents();
        EXPECT_TRUE(connected);
        return control;
    }

    void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost)); }

    QTcpServer server;
    QObject observer;
    int closeEvents = 0;
};

TEST_F(WinsockControlTest, OwnClosesRaiseNoCloseEvent) {
    auto closed = connectedControl();
    closed->Close();
    QCoreApplication::processEvents();
    EXPECT_EQ(closeEvents, 0);

    // The owner of a control that goes away while connected may already be
    // half destroyed: no event may reach it then.
    auto released = connectedControl();
    released.reset();
    EXPECT_EQ(closeEvents, 0);
}

}  // namespace
