// One add-in library opened with dlopen and the object its entry point made.
#pragma once

#include "mailclient/app/addin_interface.h"
#include "mailclient/app/addin_registry.h"

#include <QString>
#include <functional>
#include <memory>

namespace mailclient::app {

class LoadedAddIn {
public:
    // Opens the library and creates the object; nothing and `error` set
    // (the reason, in a sentence) when either fails.
    static std::unique_ptr<LoadedAddIn> load(const AddInRegistration& registration, QString* error);
    ~LoadedAddIn();  // deletes the object, then closes the library
    LoadedAddIn(const LoadedAddIn&) = delete;
    LoadedAddIn& operator=(const LoadedAddIn&) = delete;

    const AddInRegistration& registration() const { return registration_; }
    const addin::AddInInstance& instance() const { return instance_; }
    addin::IDTExtensibility2& object() { return *object_; }

    // Runs one call into the add-in; an exception it lets out is caught and
    // returned as text (empty when the call went well).
    QString call(const char* what, const std::function<void(addin::IDTExtensibility2&)>& body);

    // Deletes the add-in object, keeping the library open.
    void releaseObject();

private:
    LoadedAddIn() = default;
    AddInRegistration registration_;
    addin::AddInInstance instance_;
    void* handle_ = nullptr;
    std::unique_ptr<addin::IDTExtensibility2> object_;
};

}  // namespace mailclient::app
