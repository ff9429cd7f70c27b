/*
 * Keeps one process-wide list of loaded forms, each keyed by its type and held through a QPointer
 * that Qt nulls when the widget is deleted. Lookups and counts first sweep out nulled entries, so
 * a form deleted elsewhere stops counting. UnloadForm marks a form with a property before closing
 * it, so that UnloadModeOf can tell its closeEvent the close came from code.
 */
#include "platform/gui/form_list.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace gui {
namespace {

struct LoadedForm {
    std::type_index type;
    QPointer<QWidget> form;
};

std::vector<LoadedForm>& loadedForms() {
    static std::vector<LoadedForm> forms;
    return forms;
}

void dropDeleted() {
    auto& forms = loadedForms();
    forms.erase(std::remove_if(forms.begin(), forms.end(),
                               [](const LoadedForm& f) { return f.form.isNull(); }),
                forms.end());
}

// Marks the form as being unloaded by the program while its closeEvent runs.
constexpr const char* kUnloadingProperty = "_gui_unloading";

}  // namespace

namespace detail {

QWidget* loadedForm(std::type_index type) {
    dropDeleted();
    for (const LoadedForm& f : loadedForms())
        if (f.type == type) return f.form;
    return nullptr;
}

void addLoadedForm(std::type_index type, QWidget* form) {
    loadedForms().push_back(LoadedForm{type, form});
}

}  // namespace detail

void UnloadForm(QWidget* form) {
    if (!form) return;
    QPointer<QWidget> guard(form);
    form->setProperty(kUnloadingProperty, true);
    form->close();
    // closeEvent may have deleted it (WA_DeleteOnClose).
    delete guard.data();
    dropDeleted();
}

void ForgetForm(QWidget* form) {
    auto& forms = loadedForms();
    forms.erase(std::remove_if(forms.begin(), forms.end(),
                               [form](const LoadedForm& f) { return f.form == form; }),
                forms.end());
}

void UnloadAllForms() {
    for (;;) {
        dropDeleted();
        if (loadedForms().empty()) return;
        // Newest first. Each round sweeps again, so forms loaded during a close are unloaded too;
        // the loop ends only on an empty list.
        UnloadForm(loadedForms().back().form);
    }
}

int LoadedFormCount() {
    dropDeleted();
    return static_cast<int>(loadedForms().size());
}

int UnloadModeOf(const QWidget* form) {
    // Without the property, or for nullptr, the close counts as the close box.
    return form && form->property(kUnloadingProperty).toBool() ? vbFormCode : vbFormControlMenu;
}

}  // namespace gui
