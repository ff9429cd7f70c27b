// PelorinUtil's tray icon, help pop-ups and main picture, and the check-box
// helpers, offscreen.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>
#include <vector>

#include "PelorinCommon/check_box_value.h"
#include "PelorinCommon/help_forms.h"
#include "PelorinCommon/icon_handle.h"
#include "PelorinCommon/pelorin_util.h"
#include "PelorinCommon/resource_form.h"
#include "PelorinCommon/shell_notify_icon.h"
#include "platform/core/window.h"
#include "platform/gui/headless.h"
#include "platform/vb/vb.h"

class PelorinUtilShellTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkBoxValues();
    void trayIconWithoutATray();
    void helpPopupsShowAtTheirPointAndUnload();
    void mainPictureIsLoadedOnceAndReleased();
};

void PelorinUtilShellTest::checkBoxValues() {
    QCheckBox box;
    box.setTristate(true);
    DataModule::SetCheckValue(&box, vb::True);
    QCOMPARE(DataModule::CheckBoxValue(&box), 1);
    QCOMPARE(DataModule::GetCheckValue(&box), vb::True);
    DataModule::SetCheckValue(&box, vb::False);
    QCOMPARE(DataModule::CheckBoxValue(&box), 0);
    QCOMPARE(DataModule::GetCheckValue(&box), vb::False);
    // A grayed box (value 2) reads as not ticked.
    box.setCheckState(Qt::PartiallyChecked);
    QCOMPARE(DataModule::CheckBoxValue(&box), 2);
    QCOMPARE(DataModule::GetCheckValue(&box), vb::False);
}

void PelorinUtilShellTest::trayIconWithoutATray() {
    std::vector<std::tuple<unsigned, platform::WPARAM, platform::LPARAM>> messages;
    const platform::HWND window = platform::RegisterWindow(
        [&](unsigned message, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
            messages.emplace_back(message, w, l);
            return 0;
        });
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    const int32_t first = pelorin::CreateIconHandle(QIcon(red));
    const int32_t second = pelorin::CreateIconHandle(QIcon(blue));
    {
        PelorinUtil util;
        util.RegistTrayIcon(window, first);
        auto* icon = qApp->findChild<QSystemTrayIcon*>(QStringLiteral("PelorinTrayIcon"));
        QVERIFY(icon);
        QCOMPARE(icon->toolTip(), QStringLiteral("Pelorin"));
        QCOMPARE(icon->icon().pixmap(16).toImage().pixel(4, 4), QColor(Qt::red).rgb());

        // Mouse messages arrive as message 512 with the icon id and the mouse message.
        Q_EMIT icon->activated(QSystemTrayIcon::Context);
        Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
        using M = std::tuple<unsigned, platform::WPARAM, platform::LPARAM>;
        const std::vector<M> expected{M{512, 64, 0x204}, M{512, 64, 0x205}, M{512, 64, 0x201},
                                      M{512, 64, 0x202}};
        QVERIFY(messages == expected);

        // A new icon keeps the tip and the callback message.
        util.UpdateTrayIcon(window, second);
        QCOMPARE(icon->icon().pixmap(16).toImage().pixel(4, 4), QColor(Qt::blue).rgb());
        QCOMPARE(icon->toolTip(), QStringLiteral("Pelorin"));
        messages.clear();
        Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(messages == std::vector<M>{M(512, 64, 0x203)});

        util.UnRegistTrayIcon(window);
        QTRY_VERIFY(!qApp->findChild<QSystemTrayIcon*>(QStringLiteral("PelorinTrayIcon")));
        // Removing it twice or changing a removed icon does nothing.
        util.UnRegistTrayIcon(window);
        util.UpdateTrayIcon(window, first);
        QVERIFY(!qApp->findChild<QSystemTrayIcon*>(QStringLiteral("PelorinTrayIcon")));
    }
    pelorin::DestroyIconHandle(first);
    pelorin::DestroyIconHandle(second);
    platform::DestroyWindow(window);
}

// Closes the modal pop-up with its close button once it is shown, noting
// where it stood and what it said.
// The lines of a word-wrapped label's text, as the label lays them out at its
// width, that end inside a word (Korean wraps at spaces only): "line|next".
QStringList brokenLines(const QLabel* label) {
    QStringList broken;
    if (!label->wordWrap()) return broken;
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setPlainText(label->text());
    document.setDocumentMargin(0);
    document.setTextWidth(label->contentsRect().width());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        for (int n = 0; n + 1 < layout->lineCount(); ++n) {
            const QTextLine line = layout->lineAt(n);
            const int end = line.textStart() + line.textLength();
            if (end > 0 && !text.at(end - 1).isSpace())
                broken << text.mid(line.textStart(), line.textLength()) + u'|' + text.mid(end, 4);
        }
    }
    return broken;
}

struct PopupProbe {
    QPoint position;
    QStringList lines;
    QStringList broken;  // wrapped lines that end inside a word
    bool cut = false;    // a label shorter than its text needs
    bool shown = false;

    void closeWhenShown(const QString& name) {
        QTimer::singleShot(0, [this, name] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != name || !w->isVisible()) continue;
                shown = true;
                position = w->pos();
                // As small as it goes: its texts still show whole.
                w->resize(1, 1);
                QCoreApplication::processEvents();
                for (const QLabel* label : w->findChildren<QLabel*>()) {
                    lines << label->text();
                    broken << brokenLines(label);
                    if (label->wordWrap() &&
                        label->height() < label->heightForWidth(label->width()))
                        cut = true;
                }
                w->findChild<QPushButton*>(QStringLiteral("pbClose"))->click();
                return;
            }
            closeWhenShown(name);
        });
    }
};

void PelorinUtilShellTest::helpPopupsShowAtTheirPointAndUnload() {
    gui::HeadlessAnswerer answerer;  // the probes below answer the pop-ups
    PelorinUtil util;
    PopupProbe privateProbe;
    privateProbe.closeWhenShown(QStringLiteral("PrivateHelpForm"));
    util.ShowPrivateHelp(1500, 3000);  // twips: 100 and 200 pixels at 96 dpi
    QVERIFY(privateProbe.shown);
    QCOMPARE(privateProbe.position, QPoint(100, 200));
    // The lines, cut at fixed places (some inside a word: "[자세한 설" / "정]"),
    // are shown as the two paragraphs they were cut from, wrapped at spaces.
    const QStringList paragraphs{
        QStringLiteral("개인 규칙을 작성하는 탭에는 크게 [간략한 설정] , [자세한 설정] , "
                       "[추가검색설정]이 있습니다."),
        QStringLiteral(" 기본적으로 쉽게 규칙을 추가히시려면 , 그냥 간략한 설정만으로 단어를 "
                       "추가하셔서 사용하시면 편합니다. 만약, 좀더 세밀하게 규칙을 추가하시려면 "
                       ", [자세한 설정]을 이용하시면 됩니다. [추가검색설정] 은 두개 이상의 검색 "
                       "조건을 지정할때 사용합니다. 가령 첨부파일갯수가 3 개이상이고 , 제목이 "
                       "[광고] 라는 메일을 차단하기 위해서는 두개의 검색 조건을 각각 "
                       "[자세한설정] 과 [추가검색설정] 에 추가하시면 됩니다.")};
    QCOMPARE(privateProbe.lines, paragraphs);
    QVERIFY2(privateProbe.broken.isEmpty(), qPrintable(privateProbe.broken.join(u'\n')));
    QVERIFY(!privateProbe.cut);
    // Nothing of the lines is lost or changed but the joints between them.
    const auto letters = [](QString text) { return text.remove(u' '); };
    QCOMPARE(letters(privateProbe.lines.join(QString())),
             letters(PrivateHelpForm::Lines().join(QString())));
    // Closing unloads the form.
    const auto loaded = [](const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name) return true;
        return false;
    };
    QTRY_VERIFY(!loaded(QStringLiteral("PrivateHelpForm")));

    PopupProbe friendProbe;
    friendProbe.closeWhenShown(QStringLiteral("FriendHelpForm"));
    util.ShowFriendHelp(750, 750);
    QVERIFY(friendProbe.shown);
    QCOMPARE(friendProbe.position, QPoint(50, 50));
    QVERIFY(friendProbe.lines.join(' ').contains(QStringLiteral("@example.com")));
    QTRY_VERIFY(!loaded(QStringLiteral("FriendHelpForm")));
}

void PelorinUtilShellTest::mainPictureIsLoadedOnceAndReleased() {
    {
        PelorinUtil util;
        QVERIFY(!ResourceForm::IsLoaded());
        const QPixmap picture = util.GetMainPicture();
        QVERIFY(!picture.isNull());
        QVERIFY(ResourceForm::IsLoaded());
        QCOMPARE(util.GetMainPicture().cacheKey(), picture.cacheKey());
        // Its title band holds no word (pages lay their controls over it): each
        // column of the band is one colour.
        const QImage image = picture.toImage();
        int marked = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 1; y < 48; ++y)
                if (image.pixel(x, y) != image.pixel(x, 0)) ++marked;
        QCOMPARE(marked, 0);
        PrivateHelpForm::Load();
        FriendHelpForm::Load();
    }
    // Releasing the object leaves the library without forms.
    QVERIFY(!ResourceForm::IsLoaded());
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<HelpPopup*>(w), qPrintable(w->objectName()));
}

QTEST_MAIN(PelorinUtilShellTest)
#include "pelorin_util_shell_qtest.moc"
