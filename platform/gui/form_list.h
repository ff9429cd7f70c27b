// The one list of loaded forms: a form is created on first use, stays one
// instance, and every form still loaded is unloaded at program end by one
// call. Entries are QPointers, so a form that deletes itself on close simply
// leaves the list.
//
// How a form uses it (see PelorinOutlook/forms/README.md for the full recipe):
//   auto* form = gui::Load<FrmX>();      // creates it hidden on first use
//   if (auto* open = gui::Loaded<FrmX>()) ...   // never creates
//   gui::Unload<FrmX>();                 // deletes it now
//   gui::UnloadAllForms();               // program end, from the main module
// In closeEvent, gui::UnloadModeOf(this) tells a close box (vbFormControlMenu)
// from an unload by code (vbFormCode); a form that only hides on its close box
// ignores the event for the first and lets the second go.
#pragma once

#include <QWidget>
#include <typeindex>

namespace gui {

// Why a form is closing, as QueryUnload's UnloadMode says it.
enum UnloadMode : int {
    vbFormControlMenu = 0,  // the close box, Alt+F4, the window manager
    vbFormCode = 1,         // Unload from the program (also at program end)
};

namespace detail {
QWidget* loadedForm(std::type_index type);
void addLoadedForm(std::type_index type, QWidget* form);
}  // namespace detail

// The loaded instance of Form, created (hidden) on first use.
template <class Form>
Form* Load() {
    if (QWidget* form = detail::loadedForm(typeid(Form))) return static_cast<Form*>(form);
    auto* form = new Form;
    detail::addLoadedForm(typeid(Form), form);
    return form;
}

// The loaded instance of Form, or nullptr; never creates one.
template <class Form>
Form* Loaded() {
    return static_cast<Form*>(detail::loadedForm(typeid(Form)));
}

// Closes (closeEvent sees vbFormCode) and deletes a form now; nullptr does nothing.
void UnloadForm(QWidget* form);

template <class Form>
void Unload() {
    UnloadForm(Loaded<Form>());
}

// Takes the form off the list without deleting it: for a form that deletes
// itself on close (WA_DeleteOnClose), so a request made before that deferred
// delete runs loads a new one instead of getting the closing one.
void ForgetForm(QWidget* form);

// Unloads every form still loaded, the newest first. The main module's
// shut-down calls it once; forms loaded while it runs are unloaded too.
void UnloadAllForms();

// How many forms are loaded now.
int LoadedFormCount();

// vbFormCode while UnloadForm is closing the form, else vbFormControlMenu.
int UnloadModeOf(const QWidget* form);

}  // namespace gui
