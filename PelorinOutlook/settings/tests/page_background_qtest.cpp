// A settings page made taller than it opens (maximised) keeps its
// background's dark title band behind the header: stretched with the
// window, the band reached down behind the page's first controls, dark
// text on dark blue.
#include <QFrame>
#include <QTest>

#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "platform/gui/form_list.h"

class PageBackgroundTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { gui::UnloadAllForms(); }

    void theTitleBandEndsAtTheHeaderAtAnyHeight() {
        formtest::FormProfile profile;
        QWidget* page = settings::LoadPage(QStringLiteral("M_Filter"));
        QVERIFY(page);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        auto* header = page->findChild<QFrame*>(QStringLiteral("frmHelp"));
        QVERIFY(header);
        // The margin at the right edge, a little below the header.
        const auto backgroundBelowHeader = [&] {
            const QPoint at(page->width() - 3,
                            header->mapTo(page, header->rect().bottomLeft()).y() + 12);
            return page->grab().toImage().pixelColor(at * page->devicePixelRatioF());
        };
        const QColor opened = backgroundBelowHeader();
        QVERIFY2(opened.lightness() > 160, qPrintable(opened.name()));
        page->resize(page->width() * 2, page->height() * 2);
        QCoreApplication::processEvents();
        const QColor taller = backgroundBelowHeader();
        QVERIFY2(taller.lightness() > 160, qPrintable(taller.name()));
    }
};

QTEST_MAIN(PageBackgroundTest)
#include "page_background_qtest.moc"
