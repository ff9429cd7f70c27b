// A meeting request (class 53): a mail that carries an invitation. It reads
// like a mail; code that skips meeting requests tells it by its class.
#pragma once

#include "mailclient/model/mail_item.h"

namespace mailclient::model {

class MeetingItem : public MailItem {
    Q_OBJECT
public:
    using MailItem::MailItem;
    int Class() const override { return olMeetingRequest; }
};

}  // namespace mailclient::model
