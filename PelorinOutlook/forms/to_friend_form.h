// "친구로 추가": the add-sender dialog of the friend action, on the stored
// friend options.
#pragma once

#include "PelorinOutlook/forms/add_sender_form.h"

namespace forms {

class ToFriendForm : public AddSenderForm {
    Q_OBJECT
public:
    explicit ToFriendForm(QWidget* parent = nullptr);
};

}  // namespace forms
