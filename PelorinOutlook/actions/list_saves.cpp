#include "PelorinOutlook/actions/list_saves.h"

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "platform/vb/skip_errors.h"

namespace actions {
namespace {

ListSaves* outermost = nullptr;

// A list's revision changes with every entry added, edited or deleted, and
// never with a hit count.
uint64_t revisionOf(const PelorinEmail* list) {
    return list ? list->Revision() : 0;
}
uint64_t revisionOf(const PelorinFilter* list) {
    return list ? list->Revision() : 0;
}

}  // namespace

ListSaves::ListSaves() : outer_(outermost) {
    if (outer_) return;
    outermost = this;
    emailRevision_ = revisionOf(engine::UserEmailList);
    filterRevision_ = revisionOf(engine::UserFilterList);
}

ListSaves::~ListSaves() {
    if (outer_) return;
    write();
    outermost = nullptr;
}

void ListSaves::WriteNow() {
    if (outermost) outermost->write();
}

void ListSaves::write() {
    // Each save tells its own failure; the other list is written still.
    vb::SkipErrors([this] {
        if (PelorinEmail* list = engine::UserEmailList;
            list && list->Revision() != emailRevision_) {
            emailRevision_ = list->Revision();
            list->SaveEmailFile();
        }
    });
    vb::SkipErrors([this] {
        if (PelorinFilter* list = engine::UserFilterList;
            list && list->Revision() != filterRevision_) {
            filterRevision_ = list->Revision();
            list->SaveFilterFile();
        }
    });
}

}  // namespace actions
