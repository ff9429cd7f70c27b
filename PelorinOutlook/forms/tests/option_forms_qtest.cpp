// Settings pages registered by their own objects: one page stores and closes
// the other visible ones, and a page that goes takes its entry with it.
#include <QTest>
#include <memory>

#include "PelorinOutlook/forms/option_forms.h"

using namespace forms;

class OptionFormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void otherVisibleSettingsPagesAreStoredAndClosed() {
        QStringList closed;
        QWidget pages[3];
        auto page = [&](int index, bool visible) {
            OptionFormHook hook;
            hook.form = &pages[index];
            hook.visible = [visible] { return visible; };
            hook.ok = [&closed, index] { closed << QString::number(index); };
            return hook;
        };
        {
            OptionFormRegistration filterUse(FilterUseFormId, page(0, true));
            OptionFormRegistration options(OptionFormId_, page(1, true));
            OptionFormRegistration spamFolder(SpamFolderFormId, page(2, false));
            CloseOtherOptionForms(&pages[1]);
            QCOMPARE(closed, QStringList{QStringLiteral("0")});
        }
        // Their registrations ended: nothing is visited any more.
        closed.clear();
        CloseOtherOptionForms(nullptr);
        QVERIFY(closed.isEmpty());
    }

    void aDeletedPageIsSkippedAndAnInnerRegistrationGivesTheOuterBack() {
        QStringList closed;
        auto outerPage = std::make_unique<QWidget>();
        OptionFormRegistration outer(
            SpamOptionFormId, {outerPage.get(), [] { return true; }, [&] { closed << "outer"; }});
        {
            QWidget innerPage;
            OptionFormRegistration inner(
                SpamOptionFormId, {&innerPage, [] { return true; }, [&] { closed << "inner"; }});
            CloseOtherOptionForms(nullptr);
        }
        CloseOtherOptionForms(nullptr);
        outerPage.reset();  // deleted while still registered
        CloseOtherOptionForms(nullptr);
        QCOMPARE(closed, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
    }
};

QTEST_MAIN(OptionFormsTest)
#include "option_forms_qtest.moc"
