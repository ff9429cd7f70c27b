#include "mailclient/model/model_error.h"

#include "mailclient/model/store/store_error.h"

namespace mailclient::model {

void raise(int32_t number, const QString& description) {
    throw vb::Error(number, description);
}

void raiseNotSupported(const char* member) {
    raise(kNotSupported,
          QStringLiteral("Object doesn't support this property or method: %1").arg(member));
}

void raiseOutOfBounds(int index, int count) {
    raise(kIndexOutOfBounds,
          QStringLiteral("Array index out of bounds: %1 (count %2)").arg(index).arg(count));
}

void translateStoreErrors(const std::function<void()>& call) {
    try {
        call();
    } catch (const store::StoreError& e) {
        QString text = QString::fromUtf8(e.what());
        switch (e.kind()) {
            case store::StoreErrorKind::NotFound:
                raise(kNotFound, QStringLiteral("The object could not be found. ") + text);
            case store::StoreErrorKind::Exists:
                raise(kOperationFailed,
                      QStringLiteral("A folder with this name already exists. ") + text);
            default:
                raise(kOperationFailed, QStringLiteral("The operation failed. ") + text);
        }
    }
}

}  // namespace mailclient::model
