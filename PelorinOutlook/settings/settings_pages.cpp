/*
 * Holds one table of the settings pages. Each row pairs a tree node (key, text, parent key, icon
 * index) with two functions: a loader that makes or reuses the page form, and a measure that
 * builds the frame with the page's .ui to get a size hint. PageNodes, LoadPage, PageText and
 * PageWindowSize all read this table, finding rows by key. PageWindowSize measures every row once,
 * on its first call, and after that only grows the shared size. ShowPageCentred loads a page, lets
 * CloseOtherOptionForms deal with the other forms, and centres the page on the primary screen.
 */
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
#include "ui_email_filter_form.h"
#include "ui_filter_use_form.h"
#include "ui_inspector_folder_form.h"
#include "ui_online_filter_form.h"
#include "ui_option_form.h"
#include "ui_private_filter_form.h"
#include "ui_settings_frame.h"
#include "ui_spam_folder_form.h"
#include "ui_spam_option_form.h"
#include "ui_special_filter_form.h"
#include "ui_warning_option_form.h"

namespace settings {
namespace {

using Loader = QWidget* (*)();
using Measure = QSize (*)();

// A page that is already loaded is reused unless it is marked as unloading. A marked page is
// unloaded at once, so gui::Load then returns a fresh page that reads the settings again.
template <class Page>
QWidget* loadPage() {
    Page* page = gui::Loaded<Page>();
    // A page closed a moment ago and not yet deleted is not reused: the next
    // use loads the settings afresh.
    if (page && page->property(kUnloadingPage).toBool()) gui::UnloadForm(page);
    return gui::Load<Page>();
}

// The size a page's window asks for, from the frame and the page's .ui
// alone (no page is made, so nothing is loaded and no page is registered),
// with `room` more for the pages whose lists want it.
template <class PageUi, int roomX = 0, int roomY = 0>
QSize measurePage() {
    // A throwaway window on the stack: the frame and the page's .ui are set up in it, and it is
    // destroyed on return, so no page constructor runs.
    QWidget window;
    Ui::SettingsFrame frame;
    frame.setupUi(&window);
    PageUi page;
    page.setupUi(frame.tabFrame);
    // The header texts are set as LoadFrame sets them, because label text can change the size
    // hint.
    frame.lbTitle->setText(frame.tabFrame->property("Title").toString());
    frame.lbTitle2->setText(frame.tabFrame->property("Title2").toString());
    window.ensurePolished();
    // For example, a hint of 500x400 measured with room 120,120 (the private rules page) returns
    // 620x520.
    return window.sizeHint() + QSize(roomX, roomY);
}

struct PageRow {
    PageNode node;
    Loader load;
    Measure measure;
};

// The row order is the tree's order. The roots M_Filter and M_Option (image 2) each come before
// the rows that name them as parent (images 3 and 5).
const std::vector<PageRow>& pageRows() {
    static const std::vector<PageRow> rows = {
        {{QStringLiteral("M_Filter"), QStringLiteral("필터설정"), {}, 2},
         &loadPage<FilterUseForm>,
         &measurePage<Ui::FilterUseForm>},
        {{QStringLiteral("M_Filter_Grade"), QStringLiteral("온라인필터"),
          QStringLiteral("M_Filter"), 3},
         &loadPage<OnlineFilterForm>,
         &measurePage<Ui::OnlineFilterForm>},
        {{QStringLiteral("M_Filter_Email"), QStringLiteral("친구/스패머"),
          QStringLiteral("M_Filter"), 3},
         &loadPage<EmailFilterForm>,
         &measurePage<Ui::EmailFilterForm, 80, 120>},
        {{QStringLiteral("M_Filter_Private"), QStringLiteral("개인필터"),
          QStringLiteral("M_Filter"), 3},
         &loadPage<PrivateFilterForm>,
         &measurePage<Ui::PrivateFilterForm, 120, 120>},
        {{QStringLiteral("M_Filter_Special"), QStringLiteral("특수필터"),
          QStringLiteral("M_Filter"), 3},
         &loadPage<SpecialFilterForm>,
         &measurePage<Ui::SpecialFilterForm>},
        {{QStringLiteral("M_Option"), QStringLiteral("환경설정"), {}, 2},
         &loadPage<OptionForm>,
         &measurePage<Ui::OptionForm>},
        {{QStringLiteral("M_Filter_Process"), QStringLiteral("스팸처리"),
          QStringLiteral("M_Option"), 5},
         &loadPage<SpamOptionForm>,
         &measurePage<Ui::SpamOptionForm>},
        {{QStringLiteral("M_Option_Inspector"), QStringLiteral("감시폴더"),
          QStringLiteral("M_Option"), 5},
         &loadPage<InspectorFolderForm>,
         &measurePage<Ui::InspectorFolderForm>},
        {{QStringLiteral("M_Option_Spam"), QStringLiteral("스팸폴더"), QStringLiteral("M_Option"),
          5},
         &loadPage<SpamFolderForm>,
         &measurePage<Ui::SpamFolderForm>},
        {{QStringLiteral("M_Option_Warn"), QStringLiteral("경고메일"), QStringLiteral("M_Option"),
          5},
         &loadPage<WarningOptionForm>,
         &measurePage<Ui::WarningOptionForm>},
    };
    return rows;
}

// This is a linear search. With duplicate keys the first row wins, and an unknown key gives
// nullptr.
const PageRow* rowOf(const QString& key) {
    for (const PageRow& row : pageRows())
        if (row.node.key == key) return &row;
    return nullptr;
}

}  // namespace

const std::vector<PageNode>& PageNodes() {
    // The list is built once, on the first call; every later call returns the same vector.
    static const std::vector<PageNode> nodes = [] {
        std::vector<PageNode> list;
        for (const PageRow& row : pageRows()) list.push_back(row.node);
        return list;
    }();
    return nodes;
}

// Returns nullptr for an unknown key. Otherwise it returns whatever loadPage gives, which may be a
// page that is already open.
QWidget* LoadPage(const QString& key) {
    const PageRow* row = rowOf(key);
    return row ? row->load() : nullptr;
}

QSize PageWindowSize(const QSize& pageHint) {
    // Every page .ui is measured once, on the first call, and the largest width and height are
    // kept separately: 600x400 and 500x450 give 600x450.
    static QSize size = [] {
        QSize largest;
        for (const PageRow& row : pageRows()) largest = largest.expandedTo(row.measure());
        return largest;
    }();
    // The stored size only grows. A hint larger in either dimension raises it for every later page
    // too, while the default invalid hint (-1,-1) changes nothing.
    size = size.expandedTo(pageHint);
    return size;
}

QString PageText(const QString& key) {
    const PageRow* row = rowOf(key);
    return row ? row->node.text : QString();
}

void ShowPageCentred(const QString& key) {
    QWidget* page = LoadPage(key);
    if (!page) return;
    // CloseOtherOptionForms handles the other option forms before this page is moved and shown.
    forms::CloseOtherOptionForms(page);
    // This centres the outer frame, title bar included, in the primary screen's available area: a
    // 1920x1040 area at 0,0 and a 700x500 frame give 610,270.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    page->move(screen.x() + (screen.width() - page->frameGeometry().width()) / 2,
               screen.y() + (screen.height() - page->frameGeometry().height()) / 2);
    page->show();
    page->raise();
    page->activateWindow();
}

}  // namespace settings
