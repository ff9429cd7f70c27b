// "스패머로 추가": the add-sender dialog of the spammer action. Its format and
// name choices live in memory only, so they start again at whole address
// without name after every start of the add-in.
#pragma once

#include "PelorinOutlook/forms/add_sender_form.h"

namespace forms {

class ToSpammerForm : public AddSenderForm {
    Q_OBJECT
public:
    explicit ToSpammerForm(QWidget* parent = nullptr);
};

}  // namespace forms
