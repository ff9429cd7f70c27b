/*
 * Drives the loaded add-ins through their life. loadRegistered fills addIns_ in registration
 * order, and connectAll keeps only the add-ins whose OnConnection succeeds. The notifications then
 * reach the rest in that order, and disconnectAll comes before unloadAll. Each call goes through
 * LoadedAddIn::call: an empty result means success, and any other text is reported.
 */
#include "mailclient/app/addin_host.h"

#include "mailclient/model/application.h"

namespace mailclient::app {

AddInHost::~AddInHost() {
    unloadAll();
}

void AddInHost::loadRegistered() {
    for (const AddInRegistration& registration : readAddInRegistrations()) {
        // Only registrations that have both LoadBehavior bits, connected and load at start-up, are
        // loaded; the others are not loaded at all.
        if (!registration.loadsAtStartup()) continue;
        QString error;
        auto loaded = LoadedAddIn::load(registration, &error);
        // A null result means the add-in could not be loaded; error carries the text that is
        // reported.
        if (!loaded) {
            report_(
                QStringLiteral("추가 기능 %1을(를) 건너뜁니다: %2").arg(registration.progId, error),
                true);
            continue;
        }
        report_(QStringLiteral("추가 기능을 불러왔습니다: %1").arg(registration.displayName()),
                false);
        addIns_.push_back(std::move(loaded));
    }
}

void AddInHost::connectAll(const std::shared_ptr<model::Application>& application) {
    for (auto it = addIns_.begin(); it != addIns_.end();) {
        LoadedAddIn& addIn = **it;
        // Each add-in gets its own empty list, so nothing one add-in puts in it reaches the next.
        QVariantList custom;
        QString error = addIn.call("OnConnection", [&](addin::IDTExtensibility2& object) {
            object.OnConnection(application, addin::ext_cm_Startup, addIn.instance(), custom);
        });
        if (error.isEmpty()) {
            ++it;
            continue;
        }
        report_(QStringLiteral("추가 기능 %1을(를) 연결하지 못했습니다: %2")
                    .arg(addIn.registration().progId, error),
                true);
        // erase already yields the next element, so the iterator is not advanced here; the failed
        // add-in gets no later notifications.
        it = addIns_.erase(it);
    }
}

void AddInHost::eachAddIn(const char* what,
                          const std::function<void(addin::IDTExtensibility2&)>& body) {
    for (auto& addIn : addIns_) {
        QString error = addIn->call(what, body);
        // A failure is reported, but the add-in stays in addIns_ and still gets the next
        // notifications.
        if (!error.isEmpty())
            report_(
                QStringLiteral("추가 기능 %1 오류: %2").arg(addIn->registration().progId, error),
                true);
    }
}

void AddInHost::addInsUpdate() {
    eachAddIn("OnAddInsUpdate", [](addin::IDTExtensibility2& object) {
        QVariantList custom;
        object.OnAddInsUpdate(custom);
    });
}

void AddInHost::startupComplete() {
    eachAddIn("OnStartupComplete", [](addin::IDTExtensibility2& object) {
        QVariantList custom;
        object.OnStartupComplete(custom);
    });
}

void AddInHost::beginShutdown() {
    eachAddIn("OnBeginShutdown", [](addin::IDTExtensibility2& object) {
        QVariantList custom;
        object.OnBeginShutdown(custom);
    });
}

void AddInHost::disconnectAll() {
    eachAddIn("OnDisconnection", [](addin::IDTExtensibility2& object) {
        QVariantList custom;
        object.OnDisconnection(addin::ext_dm_HostShutdown, custom);
    });
    // Only the objects are released here; the entries stay in addIns_ until unloadAll, which the
    // destructor also calls.
    for (auto& addIn : addIns_) addIn->releaseObject();
}

void AddInHost::unloadAll() {
    // Last loaded, first unloaded.
    while (!addIns_.empty()) addIns_.pop_back();
}

}  // namespace mailclient::app
