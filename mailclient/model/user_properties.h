// User-defined properties of an item, kept in the profile database.
#pragma once

#include "mailclient/model/model_object.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace mailclient::model {

class Item;
class UserProperty;

// Types of UserProperties.Add.
enum UserPropertyType : int {
    olText = 1,
    olNumber = 3,
    olDateTime = 5,
    olYesNo = 6,
    olInteger = 20,
};

class UserProperties : public ModelObject, public std::enable_shared_from_this<UserProperties> {
    Q_OBJECT
public:
    explicit UserProperties(std::shared_ptr<model::Item> item);
    int Class() const override { return olUserProperties; }

    int Count() const;
    std::shared_ptr<UserProperty> Item(int index);  // 1-based
    std::shared_ptr<UserProperty> Item(const QString& name);
    // Nothing when the item has no property of that name (letter case ignored).
    std::shared_ptr<UserProperty> Find(const QString& name);
    // Adds the property (empty value); an existing one of that name is an error.
    std::shared_ptr<UserProperty> Add(const QString& name, int type, bool addToFolderFields = true,
                                      int displayFormat = 0);

private:
    std::shared_ptr<model::Item> item_;
};

class UserProperty : public ModelObject {
    Q_OBJECT
public:
    UserProperty(std::shared_ptr<model::Item> item, QString name, int type);
    int Class() const override { return olUserProperty; }

    QString Name() const { return name_; }
    int Type() const { return type_; }
    // Text for olText, double for olNumber, bool for olYesNo, ...
    QVariant Value() const;
    void setValue(const QVariant& value);

private:
    std::shared_ptr<model::Item> item_;
    QString name_;
    int type_;
};

}  // namespace mailclient::model
