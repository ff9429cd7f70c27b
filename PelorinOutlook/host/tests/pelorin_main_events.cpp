// PelorinMain with the mail client's objects, without the program around
// them: which added items reach the new-mail queue, which table entries the
// 20 watched-folder slots bind, the toolbar following the explorer windows,
// and the user's clipboard kept around the toolbar's making.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtTest>
#include <memory>

#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/new_mail_queue.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "e2e_home.h"
#include "mailclient/model/application.h"
#include "mailclient/model/command_bars.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/test_support.h"

namespace model = mailclient::model;

// Drives one PelorinMain against the mail client's model objects for the whole run: the fields
// below are made once in initTestCase and shared by every test, so a test that changes the
// engine's global settings or the watched-folder table puts them back before it ends.
class PelorinMainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Four mails are delivered before the model opens the profile, so the Inbox has at least the
    // four items the queueing test takes. The explorer is added and activated before OnConnection,
    // and the test waits until the add-in has started and its mail queue is no longer busy.
    void initTestCase() {
        home = std::make_unique<e2e::Home>();
        home->deliver(4, QStringLiteral("a@b.example"), QStringLiteral("편지"),
                      QStringLiteral("item"));
        application =
            model::Application::create((home->path() + QStringLiteral("/mail")).toStdString());
        inbox = application->GetNamespace(QStringLiteral("MAPI"))
                    ->GetDefaultFolder(model::olFolderInbox);
        explorer = application->Explorers()->Add(inbox);
        explorer->Activate();
        addIn = std::make_unique<host::PelorinMain>();
        QVariantList custom;
        addIn->OnConnection(application, mailclient::addin::ext_cm_Startup, {}, custom);
        application->startup();
        QTRY_VERIFY(addIn->isStarted());
        QTRY_VERIFY(!host::MailQueueBusy());
    }

    // Tears down in reverse order of making: the add-in is disconnected and released before the
    // explorer, Inbox and application it was handed. Any failure the scripted message boxes
    // recorded during the run fails here.
    void cleanupTestCase() {
        QVariantList custom;
        addIn->OnDisconnection(mailclient::addin::ext_dm_HostShutdown, custom);
        addIn.reset();
        explorer.reset();
        inbox.reset();
        application.reset();
        QCOMPARE(boxes.failures().join('\n'), QString());
    }

    // Runs before each test, so a switch turned off or mail left queued by one test does not
    // change the counts of the next.
    void init() {
        engine::NewMailWatch = vb::True;
        engine::Option_Filter_Use = vb::True;
        host::ClearMailQueue();
    }

    // Items are numbered from 1. A mileage of "PL" stands for mail already checked, and an empty
    // mileage for mail not yet checked; only the unread, unchecked item with both switches on
    // should reach the queue.
    void onlyUnreadUncheckedMailWithTheSwitchesOnIsQueued() {
        auto items = inbox->Items();
        QVERIFY(items->Count() >= 4);
        auto unread = items->Item(1), read = items->Item(2), marked = items->Item(3),
             other = items->Item(4);
        unread->setUnRead(true);
        unread->setMileage(QString());
        read->setUnRead(false);
        read->setMileage(QString());
        marked->setUnRead(true);
        marked->setMileage(QStringLiteral("PL"));
        other->setUnRead(true);
        other->setMileage(QString());

        struct Case {
            const char* name;
            std::shared_ptr<model::Item> item;
            int16_t watch;
            int16_t filter;
            int queued;
        };
        // The same unread, unchecked item serves both switch cases, so only the switch decides
        // whether it is queued.
        const Case cases[] = {
            {"unread", unread, vb::True, vb::True, 1},
            {"read", read, vb::True, vb::True, 0},
            {"marked", marked, vb::True, vb::True, 0},
            {"watch off", other, vb::False, vb::True, 0},
            {"filtering off", other, vb::True, vb::False, 0},
        };
        for (const Case& c : cases) {
            // Cleared for each case, so each expected count is that case's alone rather than a
            // running total.
            host::ClearMailQueue();
            engine::NewMailWatch = c.watch;
            engine::Option_Filter_Use = c.filter;
            addIn->CheckItem(1, c.item);
            QVERIFY2(host::QueuedMailCount() == c.queued, c.name);
        }
    }

    void aMailGoneBeforeItsTickIsDroppedWithoutACheck() {
        // The watch is off, so that only this test queues the mail.
        engine::NewMailWatch = vb::False;
        // The delivery script appends the mail's number to the subject, so the single mail is
        // found as "사라질 메일 1".
        home->deliver(1, e2e::kSpammer, QStringLiteral("사라질 메일"), QStringLiteral("gone"));
        std::shared_ptr<model::Item> gone;
        // QTRY_VERIFY evaluates its expression again on each try, calling the lambda anew, until
        // the model has picked up the mail delivered by the other process.
        QTRY_VERIFY([&] {
            auto items = inbox->Items();
            for (int i = 1; i <= items->Count(); ++i)
                if (items->Item(i)->Subject() == QStringLiteral("사라질 메일 1"))
                    gone = items->Item(i);
            return gone != nullptr;
        }());
        host::QueueNewMail(gone);
        QCOMPARE(host::QueuedMailCount(), 1);
        // Counters are compared as the sum of spam, normal and pass, so a check of the deleted
        // mail counted under any of the three would show.
        const engine::RunCounters before = engine::Counters();
        gone->Delete();
        host::ProcessMailQueue();
        QCOMPARE(host::QueuedMailCount(), 0);
        const engine::RunCounters after = engine::Counters();
        QCOMPARE(after.spam + after.normal + after.pass, before.spam + before.normal + before.pass);
    }

    void slotsFollowTablePositionsOfWatchedEntries() {
        const auto savedCount = engine::InspectFolderCount;
        const auto saved = engine::InspectFolderEntry;
        const QString inboxId = inbox->EntryID();
        // Positions 0 and 2 watched, 1 not; position 20 (a 21st entry) has no slot.
        engine::InspectFolderCount = 21;
        // The table's position i is bound to slot i + 1: with position 1 unwatched, slot 2 stays
        // empty, and position 20 has no slot because there are only 20.
        for (int i = 0; i < 21; ++i) {
            engine::InspectFolderEntry[i].EntryID = inboxId;
            engine::InspectFolderEntry[i].Watched = i == 1 ? vb::False : vb::True;
        }
        addIn->InitInspectorFolder();
        QVERIFY(addIn->folderItems(1));
        QVERIFY(!addIn->folderItems(2));
        QVERIFY(addIn->folderItems(3));
        QVERIFY(addIn->folderItems(20));
        QVERIFY(!addIn->folderItems(21));
        // An EntryID of no open folder leaves its slot unbound, quietly.
        engine::InspectFolderEntry[0].EntryID = QStringLiteral("00000000DEADBEEF");
        addIn->InitInspectorFolder();
        QVERIFY(!addIn->folderItems(1));
        // After clearing, every slot from 1 to kWatchedFolderSlots must be unbound; the table is
        // then restored and bound again so later tests see the original folders.
        addIn->ClearInspectorFolder();
        for (int slot = 1; slot <= host::kWatchedFolderSlots; ++slot)
            QVERIFY(!addIn->folderItems(slot));
        engine::InspectFolderEntry = saved;
        engine::InspectFolderCount = savedCount;
        addIn->InitInspectorFolder();
    }

    void theToolbarFollowsTheExplorerWindows() {
        // The window's bar "Pelorin", or nothing (the collection raises an
        // error for a name it lacks).
        auto bar = [](const std::shared_ptr<model::Explorer>& e) {
            try {
                return e->CommandBars()->Item(QStringLiteral("Pelorin"));
            } catch (const std::exception&) {
                return std::shared_ptr<model::CommandBar>();
            }
        };
        QVERIFY(bar(explorer));
        auto second = application->Explorers()->Add(inbox);
        // The client raises the events on its event loop.
        QTRY_VERIFY(!bar(explorer));  // the new window takes it on its first activation
        second->Activate();
        QTRY_VERIFY(bar(second));
        // The add-in's explorer is the window that holds the bar. Closing the second window gives
        // both the bar and that explorer back to the first.
        QCOMPARE(addIn->explorer(), second);
        second->Close();
        QTRY_VERIFY(bar(explorer));
        QCOMPARE(addIn->explorer(), explorer);
        QTRY_COMPARE(application->ActiveExplorer(), explorer);
    }

    void theUsersClipboardTextAndPictureAreKept() {
        // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is not
        // deleted here.
        auto* data = new QMimeData;
        data->setText(QStringLiteral("사용자의 글"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        data->setImageData(picture);
        QGuiApplication::clipboard()->setMimeData(data);
        // The bar is removed and made again so that its making runs while the user's text and
        // picture are on the clipboard.
        addIn->RemoveExplorerCommandBar();
        addIn->MakeExplorerCommandBar(explorer);
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        QVERIFY(now);
        QCOMPARE(now->text(), QStringLiteral("사용자의 글"));
        QVERIFY(now->hasImage());
        // The 8x8 picture is filled with one colour, so the pixel at (2, 2) stands for the whole
        // picture.
        QCOMPARE(qvariant_cast<QImage>(now->imageData()).pixelColor(2, 2), QColor(Qt::red));
    }

private:
    std::unique_ptr<e2e::Home> home;
    // Held by value, so the scripted boxes are in place from the test object's construction until
    // cleanupTestCase reads their failures.
    gui::ScriptedMessageBoxes boxes;
    std::shared_ptr<model::Application> application;
    std::shared_ptr<model::MAPIFolder> inbox;
    std::shared_ptr<model::Explorer> explorer;
    std::unique_ptr<host::PelorinMain> addIn;
};

QTEST_MAIN(PelorinMainTest)
#include "pelorin_main_events.moc"
