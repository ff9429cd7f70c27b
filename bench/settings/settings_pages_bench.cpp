// Opening the list pages at size: the friend and spammer page over 10,000
// address entries and the private rules page over 2,000 rules. One
// iteration creates the page (its load step fills both views), shows it,
// lets it paint, and unloads it again: what the user waits for after a click.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "platform/gui/form_list.h"
#include "platform/vb/vb.h"

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Friends and spammers, half each.
PelorinEmail& addressList(int entries) {
    static std::unique_ptr<PelorinEmail> list;
    static int size = -1;
    if (size != entries) {
        list = std::make_unique<PelorinEmail>();
        list->InitPelorinEmail(folder().filePath(QStringLiteral("email.dat")));
        for (int n = 0; n < entries; ++n)
            list->AddEmailData(QStringLiteral("user%1@domain%2.example").arg(n).arg(n % 97),
                               uint8_t(n % 2), n % 50);
        size = entries;
    }
    return *list;
}

// Block and pass rules, half each; every fifth one a two-part rule.
PelorinFilter& ruleList(int rules) {
    static std::unique_ptr<PelorinFilter> list;
    static int size = -1;
    if (size != rules) {
        list = std::make_unique<PelorinFilter>();
        list->InitPelorinFilter(folder().filePath(QStringLiteral("filter.dat")));
        for (int n = 0; n < rules; ++n) {
            const bool twoPart = n % 5 == 0;
            list->AddFilterData(
                uint8_t(n % 2), 0, QStringLiteral("8,9"), QStringLiteral("규칙단어%1").arg(n), 1,
                twoPart ? QStringLiteral("10") : QString(),
                twoPart ? QStringLiteral("second%1").arg(n) : QString(), 1, 0, QString(), QString(),
                vb::False, n % 7 ? vb::True : vb::False, twoPart ? vb::True : vb::False, n % 30);
        }
        size = rules;
    }
    return *list;
}

void openPage(benchmark::State& state, const QString& key, const char* listName) {
    int rows = 0;
    for (auto _ : state) {
        QWidget* page = settings::LoadPage(key);
        page->show();
        QCoreApplication::processEvents();
        rows = page->findChild<QTreeWidget*>(QLatin1String(listName))->topLevelItemCount();
        gui::UnloadForm(page);
    }
    state.counters["rows_in_first_view"] = rows;
}

void BM_OpenFriendSpammerPage(benchmark::State& state) {
    engine::UserEmailList = &addressList(int(state.range(0)));
    openPage(state, QStringLiteral("M_Filter_Email"), "lvFRList");
    engine::UserEmailList = nullptr;
}
BENCHMARK(BM_OpenFriendSpammerPage)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)  // 10,000 in each view
    ->ArgNames({"entries"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OpenPrivateRulesPage(benchmark::State& state) {
    engine::UserFilterList = &ruleList(int(state.range(0)));
    openPage(state, QStringLiteral("M_Filter_Private"), "lvBLList");
    engine::UserFilterList = nullptr;
}
BENCHMARK(BM_OpenPrivateRulesPage)
    ->Arg(200)
    ->Arg(2000)
    ->ArgNames({"rules"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gui::UnloadAllForms();
    return 0;
}
