// Toolbars of a window following its command bars: each change made to a
// bar or button shows at once (no event processing in between), buttons keep
// their order and group lines, and a bar deleted from its own button's Click
// handler takes its toolbar away safely.
#include "mailclient/app/command_bar_toolbars.h"
#include "mailclient/model/command_bars.h"
#include "mailclient/model/model_services.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>

using namespace mailclient;
using model::CommandBarButton;

namespace {

// Returns whatever the test stored in picture as the clipboard picture, so PasteFace has a known
// face to paste.
class PictureServices : public model::ModelServices {
public:
    QVariant clipboardPicture() override { return picture; }
    QVariant picture;
};

// A 16 by 16 image of one colour, used as a pasted button face.
QImage filled(QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The toolbar's entries in order: captions, "|" for a group line.
QStringList layoutOf(QToolBar* toolbar) {
    QStringList entries;
    for (QAction* action : toolbar->actions())
        entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return entries;
}

}  // namespace

class CommandBarToolbarsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonChangesShowAtOnce();
    void layoutFollowsAddedDeletedAndGroupedButtons();
    void barDeletedByItsOwnButtonGoesSafely();
};

void CommandBarToolbarsTest::buttonChangesShowAtOnce() {
    PictureServices services;
    auto bars = std::make_shared<model::CommandBars>(&services);
    QMainWindow window;
    app::CommandBarToolbars toolbars(&window, bars);
    window.show();

    auto bar = bars->Add(QStringLiteral("Pelorin"));
    // Asked for right after Add, with no event processing in between, the toolbar already exists.
    QToolBar* toolbar = toolbars.toolbar(QStringLiteral("Pelorin"));
    QVERIFY(toolbar);
    QVERIFY(!toolbar->isVisible());  // a new bar is hidden until the add-in shows it
    // The window's context menu of toolbars speaks Korean around the bar's name.
    std::unique_ptr<QMenu> menu(window.createPopupMenu());
    QVERIFY(menu);
    QStringList entries;
    for (QAction* entry : menu->actions()) entries << entry->text();
    QCOMPARE(entries, QStringList{QStringLiteral("Pelorin 도구 모음")});
    auto button = bar->Controls()->Add();
    // The button just added becomes the toolbar's first action. This same action and tool button
    // are checked through all the cases below.
    QAction* action = toolbar->actions().value(0);
    QVERIFY(action);
    auto* tool = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
    QVERIFY(tool);

    // Each case makes one change to the model and then checks the widgets at once. The cases run
    // in order and build on each other. The no-face case has an empty change, so it checks the
    // state left by the cases before it. The face-id case removes the face pasted two cases
    // earlier.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> shown;
    };
    const std::vector<Case> cases = {
        {"bar shown", [&] { bar->setVisible(true); }, [&] { return toolbar->isVisible(); }},
        {"caption", [&] { button->setCaption(QStringLiteral("스팸 신고")); },
         [&] {
             return action->text() == QStringLiteral("스팸 신고") &&
                    action->toolTip() == QStringLiteral("스팸 신고");
         }},
        {"tooltip", [&] { button->setTooltipText(QStringLiteral("선택한 메일을 신고합니다")); },
         [&] { return action->toolTip() == QStringLiteral("선택한 메일을 신고합니다"); }},
        {"no face, no style: caption only", [] {},
         [&] { return tool->toolButtonStyle() == Qt::ToolButtonTextOnly; }},
        {"pasted face: icon only by default",
         [&] {
             services.picture = filled(Qt::blue);
             button->PasteFace();
         },
         [&] {
             return !action->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonIconOnly;
         }},
        {"icon and caption", [&] { button->setStyle(model::msoButtonIconAndCaption); },
         [&] { return tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon; }},
        {"caption style", [&] { button->setStyle(model::msoButtonCaption); },
         [&] { return tool->toolButtonStyle() == Qt::ToolButtonTextOnly; }},
        {"face id drops the picture", [&] { button->setFaceId(59); },
         [&] { return action->icon().isNull(); }},
        {"button disabled", [&] { button->setEnabled(false); },
         [&] { return !action->isEnabled() && !tool->isEnabled(); }},
        {"button enabled", [&] { button->setEnabled(true); }, [&] { return tool->isEnabled(); }},
        {"button hidden", [&] { button->setVisible(false); }, [&] { return !action->isVisible(); }},
        {"button shown", [&] { button->setVisible(true); }, [&] { return action->isVisible(); }},
        {"bar disabled", [&] { bar->setEnabled(false); }, [&] { return !toolbar->isEnabled(); }},
        {"bar hidden", [&] { bar->setVisible(false); }, [&] { return !toolbar->isVisible(); }},
    };
    for (const Case& c : cases) {
        c.change();
        QVERIFY2(c.shown(), c.what);
    }
    // Property changes never lay the toolbar out again.
    QCOMPARE(toolbar->actions(), QList<QAction*>({action}));
}

void CommandBarToolbarsTest::layoutFollowsAddedDeletedAndGroupedButtons() {
    // No services are passed, since nothing in this test pastes a face.
    auto bars = std::make_shared<model::CommandBars>(nullptr);
    auto before = bars->Add(QStringLiteral("Before"));  // shown by a window opened later
    before->Controls()->Add()->setCaption(QStringLiteral("먼저"));
    QMainWindow window;
    // The Before bar existed before this toolbars object, so its toolbar and button are built at
    // construction.
    app::CommandBarToolbars toolbars(&window, bars);
    QToolBar* early = toolbars.toolbar(QStringLiteral("Before"));
    QVERIFY(early);
    QCOMPARE(layoutOf(early), QStringList({QStringLiteral("먼저")}));

    auto bar = bars->Add(QStringLiteral("Pelorin"), model::msoBarLeft);
    QToolBar* toolbar = toolbars.toolbar(QStringLiteral("Pelorin"));
    QCOMPARE(window.toolBarArea(toolbar), Qt::LeftToolBarArea);
    auto b = bar->Controls()->Add();
    b->setCaption(QStringLiteral("B"));
    auto d = bar->Controls()->Add();
    d->setCaption(QStringLiteral("D"));
    // The last argument places the button at that 1-based position. B and D give [B, D]. A at 1
    // gives [A, B, D]. C at 3 gives [A, B, C, D].
    auto a = bar->Controls()->Add(model::msoControlButton, 1, {}, 1);
    a->setCaption(QStringLiteral("A"));
    auto c = bar->Controls()->Add(model::msoControlButton, 1, {}, 3);
    c->setCaption(QStringLiteral("C"));
    QCOMPARE(layoutOf(toolbar), QStringList({"A", "B", "C", "D"}));

    // A group line goes before its button, never before the first one.
    c->setBeginGroup(true);
    // A is the first button, so its group flag draws no line; only C's flag does.
    a->setBeginGroup(true);
    QCOMPARE(layoutOf(toolbar), QStringList({"A", "B", "|", "C", "D"}));
    b->Delete();
    // With A and B gone, C is first, so its group line disappears as well.
    a->Delete();
    QCOMPARE(layoutOf(toolbar), QStringList({"C", "D"}));
    c->setCaption(QStringLiteral("C2"));  // followed after the layout changed
    QCOMPARE(layoutOf(toolbar), QStringList({"C2", "D"}));
    d->setVisible(false);
    QVERIFY(!toolbar->actions().at(1)->isVisible());

    // A deleted bar's toolbar leaves the window; a button kept by the add-in changes nothing.
    QPointer<QToolBar> gone = toolbar;
    bar->Delete();
    QVERIFY(!toolbars.toolbar(QStringLiteral("Pelorin")));
    QCOMPARE(window.toolBarArea(gone), Qt::NoToolBarArea);
    // The test still holds c after its bar is gone. Changing c must not reach the removed toolbar.
    c->setVisible(false);
    // Runs the pending deleteLater calls so the toolbar's destruction can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
    // Only the toolbar of the Before bar remains.
    QCOMPARE(window.findChildren<QToolBar*>(), QList<QToolBar*>({early}));
}

// The Click handler deletes the bar while the tool button is still delivering its click. The
// toolbar therefore has to outlive that call and go only when deferred deletes run.
void CommandBarToolbarsTest::barDeletedByItsOwnButtonGoesSafely() {
    auto bars = std::make_shared<model::CommandBars>(nullptr);
    QMainWindow window;
    app::CommandBarToolbars toolbars(&window, bars);
    window.show();
    auto bar = bars->Add(QStringLiteral("Pelorin"));
    // The bar is shown so its tool button can be clicked.
    bar->setVisible(true);
    auto button = bar->Controls()->Add();
    button->setCaption(QStringLiteral("닫기"));
    int clicks = 0;
    connect(button.get(), &CommandBarButton::Click, this,
            [&](std::shared_ptr<CommandBarButton>, bool*) {
                ++clicks;
                bar->Delete();
            });
    QToolBar* toolbar = toolbars.toolbar(QStringLiteral("Pelorin"));
    // Mouse clicks reach the tool button only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* tool = toolbar->widgetForAction(toolbar->actions().first());
    QTest::mouseClick(tool, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    // The toolbar is dropped from the toolbars object as soon as Click returns, though the widget
    // itself lives until the deferred deletes run.
    QVERIFY(!toolbars.toolbar(QStringLiteral("Pelorin")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.findChildren<QToolBar*>().isEmpty());
}

QTEST_MAIN(CommandBarToolbarsTest)
#include "command_bar_toolbars_qtest.moc"
