#include "PelorinOutlook/forms/unload_later.h"

#include <QMetaObject>
#include <QWidget>

#include "platform/gui/form_list.h"

namespace forms {

void UnloadLater(QWidget* form) {
    if (!form) return;
    form->hide();
    // Queued with the form as context: nothing runs if it is gone by then.
    QMetaObject::invokeMethod(
        form, [form] { gui::UnloadForm(form); }, Qt::QueuedConnection);
}

}  // namespace forms
