/*
 * Builds the friend action's add-sender dialog by giving the shared AddSenderForm its caption, its
 * prompt, and the stored friend ask, format and name options.
 */
#include "PelorinOutlook/forms/to_friend_form.h"

#include "PelorinOutlook/engine/settings.h"

namespace forms {

ToFriendForm::ToFriendForm(QWidget* parent)
    : AddSenderForm(QStringLiteral("친구로 추가"),
                    QStringLiteral("이메일, 도메인, 이름을 친구목록에 추가합니다."),
                    {engine::Option_ToFriend_Ask, engine::Option_ToFriend_Format,
                     engine::Option_ToFriend_Name},
                    parent) {}

}  // namespace forms
