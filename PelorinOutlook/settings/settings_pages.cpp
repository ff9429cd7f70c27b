#include "PelorinOutlook/settings/settings_pages.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "PelorinOutlook/forms/option_forms.h"
#include "PelorinOutlook/settings/email_filter_form.h"
#include "PelorinOutlook/settings/filter_use_form.h"
#include "PelorinOutlook/settings/inspector_folder_form.h"
#include "PelorinOutlook/settings/online_filter_form.h"
#include "PelorinOutlook/settings/option_form.h"
#include "PelorinOutlook/settings/private_filter_form.h"
#include "PelorinOutlook/settings/spam_folder_form.h"
#include "PelorinOutlook/settings/spam_option_form.h"
#include "PelorinOutlook/settings/special_filter_form.h"
#include "PelorinOutlook/settings/warning_option_form.h"
#include "platform/gui/form_list.h"

namespace settings {
namespace {

using Loader = QWidget* (*)();

template <class Page>
QWidget* loadPage() {
    Page* page = gui::Loaded<Page>();
    // A page closed a moment ago and not yet deleted is not reused: the next
    // use loads the settings afresh.
    if (page && page->property(kUnloadingPage).toBool()) gui::UnloadForm(page);
    return gui::Load<Page>();
}

struct PageRow {
    PageNode node;
    Loader load;
};

const std::vector<PageRow>& pageRows() {
    static const std::vector<PageRow> rows = {
        {{QStringLiteral("M_Filter"), QStringLiteral("필터설정"), {}, 2}, &loadPage<FilterUseForm>},
        {{QStringLiteral("M_Filter_Grade"), QStringLiteral("온라인필터"),
          QStringLiteral("M_Filter"), 3},
         &loadPage<OnlineFilterForm>},
        {{QStringLiteral("M_Filter_Email"), QStringLiteral("친구/스패머"),
          QStringLiteral("M_Filter"), 3},
         &loadPage<EmailFilterForm>},
        {{QStringLiteral("M_Filter_Private"), QStringLiteral("개인필터"),
          QStringLiteral("M_Filter"), 3},
         &loadPage<PrivateFilterForm>},
        {{QStringLiteral("M_Filter_Special"), QStringLiteral("특수필터"),
          QStringLiteral("M_Filter"), 3},
         &loadPage<SpecialFilterForm>},
        {{QStringLiteral("M_Option"), QStringLiteral("환경설정"), {}, 2}, &loadPage<OptionForm>},
        {{QStringLiteral("M_Filter_Process"), QStringLiteral("스팸처리"),
          QStringLiteral("M_Option"), 5},
         &loadPage<SpamOptionForm>},
        {{QStringLiteral("M_Option_Inspector"), QStringLiteral("감시폴더"),
          QStringLiteral("M_Option"), 5},
         &loadPage<InspectorFolderForm>},
        {{QStringLiteral("M_Option_Spam"), QStringLiteral("스팸폴더"), QStringLiteral("M_Option"),
          5},
         &loadPage<SpamFolderForm>},
        {{QStringLiteral("M_Option_Warn"), QStringLiteral("경고메일"), QStringLiteral("M_Option"),
          5},
         &loadPage<WarningOptionForm>},
    };
    return rows;
}

const PageRow* rowOf(const QString& key) {
    for (const PageRow& row : pageRows())
        if (row.node.key == key) return &row;
    return nullptr;
}

}  // namespace

const std::vector<PageNode>& PageNodes() {
    static const std::vector<PageNode> nodes = [] {
        std::vector<PageNode> list;
        for (const PageRow& row : pageRows()) list.push_back(row.node);
        return list;
    }();
    return nodes;
}

QWidget* LoadPage(const QString& key) {
    const PageRow* row = rowOf(key);
    return row ? row->load() : nullptr;
}

QString PageText(const QString& key) {
    const PageRow* row = rowOf(key);
    return row ? row->node.text : QString();
}

void ShowPageCentred(const QString& key) {
    QWidget* page = LoadPage(key);
    if (!page) return;
    forms::CloseOtherOptionForms(page);
    page->adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    page->move(screen.x() + (screen.width() - page->frameGeometry().width()) / 2,
               screen.y() + (screen.height() - page->frameGeometry().height()) / 2);
    page->show();
    page->raise();
    page->activateWindow();
}

}  // namespace settings
