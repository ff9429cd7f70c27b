// The grade page: the stored grade selected with its description in front,
// a grade above the highest made the highest at once, OK storing the choice
// and Cancel leaving it.
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/settings/online_filter_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using settings::OnlineFilterForm;
using namespace settingstest;

namespace {

// Index n is grade n; selected() and the data rows rely on this.
const char* const kGrades[] = {"optFilterGrade_0", "optFilterGrade_1", "optFilterGrade_2"};

int selected(QWidget* page) {
    // Returns the first checked button's grade, or -1 when none is checked.
    for (int n = 0; n < 3; ++n)
        if (control<QRadioButton>(page, kGrades[n])->isChecked()) return n;
    return -1;
}

// The description in front as it reads, markup aside.
QString description(QWidget* page) {
    // Only the widget at the front of the stack is read, so the text follows the shown grade.
    QWidget* front = control<QStackedWidget>(page, "frmComment")->currentWidget();
    QString text;
    for (QLabel* label : front->findChildren<QLabel*>())
        text += QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    return text;
}

}  // namespace

class OnlineFilterFormTest : public QObject {
    Q_OBJECT

    int16_t saved_ = 1;

    OnlineFilterForm* open() {
        // The cast relies on the "M_Filter_Grade" key loading an OnlineFilterForm.
        return static_cast<OnlineFilterForm*>(settings::LoadPage(QStringLiteral("M_Filter_Grade")));
    }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    void init() { saved_ = engine::Option_Filter_NewGrade; }
    void cleanup() {
        gui::UnloadAllForms();
        // Restored after unloading so a stored grade from one case never reaches the next.
        engine::Option_Filter_NewGrade = saved_;
    }

    // stored is written before opening; shown is the selected button (-1 when none); inMemory is
    // the setting after Cancel; text is the front description.
    void showsTheStoredGradeAndItsDescription_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("inMemory");
        QTest::addColumn<QString>("text");
        // The system's fragments joined as one text, without the spaces they
        // carried before particles.
        const QString low = QStringLiteral(
            "하위등급은 메일의 제목과 이메일등 메일 헤더 정보를 기준으로 검사를 합니다. 메일 "
            "헤더만 검사하기 때문에 검사속도는 빠르지만, 스팸 차단율은 다른 등급에 비해서 "
            "떨어집니다.");
        const QString middle = QStringLiteral(
            "중간등급은 메일의 제목, 본문등 메일전체를 기준으로 스팸메일을 차단합니다. 또한, "
            "통계적으로 많이 사용하는 스팸메일의 형식을 기준으로 차단합니다. 메일전체를 "
            "검사하기 때문에, 검사속도가 느리지만, 90% 이상의 스팸메일을 차단합니다.");
        const QString high = QStringLiteral(
            "상위등급은 메일헤더, 본문등 메일 전체를 검사합니다. 또한 스팸메일로 추정되는 모든 "
            "단어에 대해서 검사를 하기 때문에 검사속도가 매우느리고, 정상메일이 스팸처리될 "
            "가능성이 높아지지만, 스팸차단율이 가장 뛰어납니다.");
        QTest::newRow("low") << 0 << 0 << 0 << low;
        QTest::newRow("middle") << 1 << 1 << 1 << middle;
        QTest::newRow("high") << 2 << 2 << 2 << high;
        // A stored 3 opens as grade 2 and the setting itself reads 2 after Cancel, so the page
        // writes the lowered grade when it opens.
        QTest::newRow("3 becomes 2") << 3 << 2 << 2 << high;
        // For -1 no button is selected and the setting stays -1, while the stack shows the grade-0
        // description.
        QTest::newRow("negative: nothing selected") << -1 << -1 << -1 << low;
    }
    void showsTheStoredGradeAndItsDescription() {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(int, inMemory);
        QFETCH(QString, text);
        // The column holds an int, and the setting is an int16_t.
        engine::Option_Filter_NewGrade = int16_t(stored);
        OnlineFilterForm* page = open();
        QCOMPARE(page->windowTitle(), QStringLiteral("온라인필터"));
        QCOMPARE(control<QLabel>(page, "lbTitle")->text(),
                 QStringLiteral("온라인 필터 등급을 설정합니다. 등급이 높을 수록"));
        QCOMPARE(control<QLabel>(page, "lbTitle2")->text(),
                 QStringLiteral("스팸차단율이 높아지지만, 검사 속도는 느려집니다."));
        QCOMPARE(selected(page), shown);
        QCOMPARE(description(page), text);
        // Cancelled: the setting stays as the opening left it.
        page->cmdCancel_Click();
        // Cancel leaves the setting as it was after the page opened.
        QCOMPARE(int(engine::Option_Filter_NewGrade), inMemory);
    }

    // Each description wraps at spaces only, at the page's opening size and
    // at the smallest the window can be made.
    void descriptionsBreakLinesBetweenWords() {
        OnlineFilterForm* page = open();
        page->show();
        auto* stack = control<QStackedWidget>(page, "frmComment");
        // First the size the page opens at, then its minimumSizeHint.
        for (const QSize size : {page->size(), page->minimumSizeHint()}) {
            page->resize(size);
            for (int grade = 0; grade < 3; ++grade) {
                control<QRadioButton>(page, kGrades[grade])->click();
                // Lets the stack switch and the label relayout before they are measured.
                QCoreApplication::processEvents();
                const QList<QLabel*> labels = stack->currentWidget()->findChildren<QLabel*>();
                QCOMPARE(labels.size(), 1);
                // A label shorter than its heightForWidth at its own width would hide the last
                // lines.
                QVERIFY2(labels[0]->height() >= labels[0]->heightForWidth(labels[0]->width()),
                         "the description is cut off");
                // A non-empty result lists the lines that break outside a space and fails the test
                // with them.
                const QStringList broken = brokenLines(labels[0]);
                QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
            }
            testsupport::GrabPicture(page, QStringLiteral("settings_online_filter_form_%1x%2")
                                               .arg(size.width())
                                               .arg(size.height()));
        }
        // Cancel, so the grade clicks never reach the stored setting.
        page->cmdCancel_Click();
    }

    void choosingAGradeShowsItsDescriptionAndOkStoresIt() {
        engine::Option_Filter_NewGrade = 1;
        OnlineFilterForm* page = open();
        page->show();
        auto* stack = control<QStackedWidget>(page, "frmComment");
        control<QRadioButton>(page, "optFilterGrade_2")->click();
        // A click switches the front page at once, before OK.
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("frmComment_2"));
        press(page, "cmdCancel");
        // Cancel after the click leaves the stored grade 1.
        QCOMPARE(int(engine::Option_Filter_NewGrade), 1);
        // The cancelled page is released before the page is opened again.
        letClosedPagesGo();

        page = open();
        page->show();
        stack = control<QStackedWidget>(page, "frmComment");
        // The reopened page shows the stored grade 1, not the cancelled choice.
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("frmComment_1"));
        // From the keyboard: the arrow key moves the choice.
        QApplication::setActiveWindow(page);
        control<QRadioButton>(page, "optFilterGrade_1")->setFocus();
        // Up moves the choice from grade 1 to grade 0 and the front description follows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(selected(page), 0);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("frmComment_0"));
        testsupport::GrabPicture(page, QStringLiteral("settings_online_filter_form"));
        press(page, "cmdOK");
        QCOMPARE(int(engine::Option_Filter_NewGrade), 0);
    }
};

QTEST_MAIN(OnlineFilterFormTest)
#include "online_filter_form_qtest.moc"
