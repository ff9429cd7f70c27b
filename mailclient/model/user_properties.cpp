/*
 * Item user properties, read and written through the item's session profile under the item's entry
 * id. UserProperties lists, finds and adds properties; each UserProperty reads and writes one
 * value. Nothing is cached: every call goes back to the store inside fromStore. A UserProperty
 * holds only a name and a type, so it sees later changes and can find its property deleted. Values
 * are stored as text and converted by type on each read and write.
 */
#include "mailclient/model/user_properties.h"

#include "mailclient/model/item.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"

#include <QDateTime>

namespace mailclient::model {

UserProperties::UserProperties(std::shared_ptr<model::Item> item) : item_(std::move(item)) {}

int UserProperties::Count() const {
    // Fetches the whole list just to count it.
    return int(fromStore([&] {
                   return item_->session().profile().userProperties(item_->entryId());
               }).size());
}

std::shared_ptr<UserProperty> UserProperties::Item(int index) {
    auto all =
        fromStore([&] { return item_->session().profile().userProperties(item_->entryId()); });
    // Indexes are 1-based. With three properties, only 1 to 3 are accepted; 0 or 4 raises.
    if (index < 1 || index > int(all.size())) raiseOutOfBounds(index, int(all.size()));
    const auto& p = all[std::size_t(index - 1)];
    return std::make_shared<UserProperty>(item_, QString::fromStdString(p.name), p.type);
}

std::shared_ptr<UserProperty> UserProperties::Item(const QString& name) {
    auto found = Find(name);
    // Unlike Find, a missing name raises kNotFound instead of returning null.
    if (!found) raise(kNotFound, QStringLiteral("사용자 속성 \"%1\"이(가) 없습니다.").arg(name));
    return found;
}

std::shared_ptr<UserProperty> UserProperties::Find(const QString& name) {
    auto p = fromStore([&] {
        return item_->session().profile().findUserProperty(item_->entryId(), name.toStdString());
    });
    if (!p) return nullptr;
    return std::make_shared<UserProperty>(item_, QString::fromStdString(p->name), p->type);
}

// The last two parameters are accepted and ignored.
std::shared_ptr<UserProperty> UserProperties::Add(const QString& name, int type, bool, int) {
    // A name made only of white space is rejected, but the stored name is not trimmed.
    if (name.trimmed().isEmpty())
        raise(vb::kInvalidProcedureCall, QStringLiteral("사용자 속성에는 이름이 있어야 합니다."));
    const bool added = fromStore([&] {
        return item_->session().profile().addUserProperty(
            item_->entryId(), {name.toStdString(), type, std::string()});
    });
    // Any false result from the store is reported as the name already existing.
    if (!added)
        raise(kOperationFailed,
              QStringLiteral("사용자 속성 \"%1\"이(가) 이미 있습니다.").arg(name));
    return std::make_shared<UserProperty>(item_, name, type);
}

UserProperty::UserProperty(std::shared_ptr<model::Item> item, QString name, int type)
    : item_(std::move(item)), name_(std::move(name)), type_(type) {}

QVariant UserProperty::Value() const {
    auto p = fromStore([&] {
        return item_->session().profile().findUserProperty(item_->entryId(), name_.toStdString());
    });
    // The property may have been removed since this object was made, so a missing entry raises.
    if (!p) raise(kNotFound, QStringLiteral("사용자 속성 \"%1\"은(는) 삭제되었습니다.").arg(name_));
    QString text = QString::fromStdString(p->value);
    // Converts by the stored type, not the type_ this object was created with.
    switch (p->type) {
        case olNumber:
            // Empty text reads as zero, not as an error.
            return text.isEmpty() ? 0.0 : text.toDouble();
        case olInteger:
            return text.isEmpty() ? 0 : text.toInt();
        case olYesNo:
            // Only "1" or "true" (any letter case) read as true. setValue writes "1" or "0".
            return text == QStringLiteral("1") ||
                   text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        case olDateTime:
            // Text that is not ISO 8601 gives an invalid QDateTime.
            return QDateTime::fromString(text, Qt::ISODate);
        default:
            return text;
    }
}

void UserProperty::setValue(const QVariant& value) {
    QString text;
    // Converts by type_, the type this object was created with.
    switch (type_) {
        case olNumber: {
            bool ok = false;
            double d = value.toDouble(&ok);
            if (!ok)
                raise(vb::kTypeMismatch,
                      QStringLiteral("형식이 일치하지 않습니다: 숫자여야 합니다."));
            // Seventeen significant digits let a double survive a round trip through text; for
            // example, 0.1 is written as 0.10000000000000001.
            text = QString::number(d, 'g', 17);
            break;
        }
        case olInteger: {
            bool ok = false;
            int i = value.toInt(&ok);
            // A value QVariant cannot turn into a number raises a type mismatch, and nothing is
            // written.
            if (!ok)
                raise(vb::kTypeMismatch,
                      QStringLiteral("형식이 일치하지 않습니다: 숫자여야 합니다."));
            text = QString::number(i);
            break;
        }
        case olYesNo:
            text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case olDateTime:
            text = value.toDateTime().toString(Qt::ISODate);
            break;
        default:
            text = value.toString();
            break;
    }
    // The whole entry (name, type, text) is written back in one call.
    fromStore([&] {
        item_->session().profile().setUserProperty(
            item_->entryId(), {name_.toStdString(), type_, text.toStdString()});
    });
}

}  // namespace mailclient::model
