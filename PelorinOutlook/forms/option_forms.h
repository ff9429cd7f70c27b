// The settings pages, each registered once it exists, so that one page can
// store and close the others (CloseOtherOptionForms). A page's entry is a
// QPointer: a page that is deleted simply drops out.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace forms {

// `visible` and `ok` are the page's state and its cmdOK_Click.
struct OptionFormHook {
    QPointer<QWidget> form;
    std::function<bool()> visible;
    std::function<void()> ok;
};

// In the order CloseOtherOptionForms visits them.
enum OptionFormId : int {
    EmailFilterFormId,
    FilterUseFormId,
    OptionFormId_,
    OnlineFilterFormId,
    PrivateFilterFormId,
    SpamFolderFormId,
    SpamOptionFormId,
    SpecialFilterFormId,
    WarningOptionFormId,
    OptionFormCount
};

// Registers the page for as long as this object lives; its end puts back the
// entry that was there before.
class OptionFormRegistration {
public:
    OptionFormRegistration(OptionFormId id, OptionFormHook hook);
    ~OptionFormRegistration();
    OptionFormRegistration(const OptionFormRegistration&) = delete;
    OptionFormRegistration& operator=(const OptionFormRegistration&) = delete;

private:
    OptionFormId id_;
    OptionFormHook previous_;
};

// Stores and closes every visible settings page other than `form`.
void CloseOtherOptionForms(QWidget* form);

}  // namespace forms
