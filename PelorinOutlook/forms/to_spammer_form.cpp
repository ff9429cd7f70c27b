/*
 * Builds the spammer action's add-sender dialog: AddSenderForm gets its caption, its prompt, the
 * spammer ask option and the format and name choices kept in memory.
 */
#include "PelorinOutlook/forms/to_spammer_form.h"

#include "PelorinOutlook/engine/settings.h"

namespace forms {

ToSpammerForm::ToSpammerForm(QWidget* parent)
    : AddSenderForm(QStringLiteral("스패머로 추가"),
                    QStringLiteral("이메일, 도메인, 이름을 스패머목록에 추가합니다."),
                    {engine::Option_ToSpammer_Ask, engine::ToSpammerFormat, engine::ToSpammerName},
                    parent) {}

}  // namespace forms
