// A contact (class 40): a vCard file in a folder of contact items.
#pragma once

#include "mailclient/model/item.h"
#include "mailclient/model/store/vcard.h"

namespace mailclient::model {

class ContactItem : public Item {
    Q_OBJECT
public:
    ContactItem(std::shared_ptr<Session> session, std::string entryId);
    int Class() const override { return olContact; }

    QString FullName() const override;
    QString Subject() const override { return FullName(); }
    QString Email1Address() const override;
    QString Email2Address() const override;
    QString Email3Address() const override;
    int32_t Size() const override;
    void Save() override {}

private:
    store::Contact card() const;
    QString email(std::size_t index) const;
};

}  // namespace mailclient::model
