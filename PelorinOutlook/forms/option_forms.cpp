/*
 * Keeps one hook slot for each settings page in a function-local static array. Registrations fill
 * and restore these slots, and CloseOtherOptionForms calls ok on every other page that reports
 * itself visible.
 */
#include "PelorinOutlook/forms/option_forms.h"

#include <array>

namespace forms {
namespace {

std::array<OptionFormHook, OptionFormCount>& optionForms() {
    static std::array<OptionFormHook, OptionFormCount> pages;
    return pages;
}

bool validId(OptionFormId id) {
    return id >= 0 && id < OptionFormCount;
}

}  // namespace

OptionFormRegistration::OptionFormRegistration(OptionFormId id, OptionFormHook hook) : id_(id) {
    if (!validId(id)) return;
    // An out-of-range id registers nothing, and its destructor then leaves the array alone; nested
    // registrations of one id unwind in reverse order.
    previous_ = std::exchange(optionForms()[id], std::move(hook));
}

OptionFormRegistration::~OptionFormRegistration() {
    if (validId(id_)) optionForms()[id_] = std::move(previous_);
}

void CloseOtherOptionForms(QWidget* form) {
    // A copy: a page's cmdOK_Click may unload it and end its registration.
    const auto pages = optionForms();
    for (const OptionFormHook& page : pages) {
        // A deleted page leaves a null QPointer and is skipped, as is a page that lacks either
        // function.
        if (!page.form || page.form == form || !page.visible || !page.ok) continue;
        if (page.visible()) page.ok();
    }
}

}  // namespace forms
