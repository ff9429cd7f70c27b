// Unloading a form from one of its own handlers (a button's Click): the form
// is hidden at once and unloaded (gui::UnloadForm, so its closeEvent sees an
// unload by code) once the event that called the handler is done, because
// deleting a widget while its child is still delivering an event is unsafe.
#pragma once

class QWidget;

namespace forms {

void UnloadLater(QWidget* form);

}  // namespace forms
