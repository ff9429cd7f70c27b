/*
 * Builds the texts for two status labels from the engine's stored options: a grade name and a
 * comma-separated list of the filter sources in use. UseFilterText takes one of three shapes. When
 * filtering is off it gives a single text. When a friend-only choice is on it gives a single
 * allow-list text. Otherwise it gives one entry per enabled source. CheckUseFilter writes both
 * texts and paints the filter label red while filtering is off.
 */
#include "PelorinOutlook/forms/use_filter_summary.h"

#include <QLabel>
#include <QPalette>

#include "PelorinOutlook/engine/settings.h"

namespace forms {
namespace {

// Any value other than vb::False counts as on, so a stored non-zero value turns an option on even
// if it is not exactly vb::True.
bool on(int16_t value) {
    return value != vb::False;
}

// Returns true at the first of the eight content-rule options that is on; all of them share one
// summary entry.
bool anyContentRuleOn() {
    using namespace engine;
    for (int16_t rule : {Option_SFilter_Html, Option_SFilter_FileExist, Option_SFilter_NoSubject,
                         Option_SFilter_NoContent, Option_SFilter_NoKorean, Option_SFilter_English,
                         Option_SFilter_Japanese, Option_SFilter_Chinese})
        if (on(rule)) return true;
    return false;
}

}  // namespace

QString GradeText(int16_t grade) {
    switch (grade) {
        case 0:
            return QStringLiteral("하위등급");
        case 1:
            return QStringLiteral("중간등급");
        case 2:
            return QStringLiteral("상위등급");
        case 3:
            return QStringLiteral("최고등급");
        default:
            return QString();
    }
}

QString UseFilterText() {
    using namespace engine;
    if (!on(Option_Filter_Use)) return QStringLiteral("필터링 기능 사용 안함");
    QString text;
    // Only-friend is tested before friend-pass, and either one replaces the whole per-source list,
    // so the individual sources are not listed then.
    if (on(Option_OnlyFriend_Use)) {
        text = QStringLiteral("친구목록 메일만 허용,");
    } else if (on(Option_FriendPass_Use)) {
        text = QStringLiteral("친구목록/통과규칙만 메일만 허용,");
    } else {
        if (on(Option_Online_Use)) text += QStringLiteral("온라인,");
        if (on(FriendListUse)) text += QStringLiteral("친구,");
        if (on(SpammerListUse)) text += QStringLiteral("스패머,");
        if (on(BlockRuleUse)) text += QStringLiteral("개인차단,");
        if (on(PassRuleUse)) text += QStringLiteral("개인통과,");
        if (anyContentRuleOn()) text += QStringLiteral("특수필터,");
    }
    // The trailing comma goes.
    if (!text.isEmpty()) text.chop(1);
    // Empty when filtering is on but no source is enabled; with online and spammer on, the result
    // is two entries joined by one comma.
    return text;
}

void CheckUseFilter(QLabel* lbGrade, QLabel* lbUseFilter) {
    lbGrade->setText(GradeText(engine::Option_Filter_NewGrade));
    lbUseFilter->setText(UseFilterText());
    // The label's palette is copied and changed, so only its text colour differs from its current
    // look.
    QPalette palette = lbUseFilter->palette();
    palette.setColor(QPalette::WindowText,
                     on(engine::Option_Filter_Use) ? QColor(0, 0, 0) : QColor(255, 0, 0));
    lbUseFilter->setPalette(palette);
}

}  // namespace forms
