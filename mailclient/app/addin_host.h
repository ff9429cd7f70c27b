// The add-ins of one run: loaded from their registrations, connected, told
// of start-up and shut-down, and unloaded. Problems are reported through
// `report` and the add-in concerned is skipped; nothing here ends the program.
#pragma once

#include "mailclient/app/loaded_addin.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace mailclient::model {
class Application;
}

namespace mailclient::app {

class AddInHost {
public:
    using Report = std::function<void(const QString& text, bool problem)>;
    explicit AddInHost(Report report) : report_(std::move(report)) {}
    ~AddInHost();

    // Loads every registration that asks to load at start-up.
    void loadRegistered();
    // OnConnection for each; an add-in whose connection fails is unloaded.
    void connectAll(const std::shared_ptr<model::Application>& application);
    void addInsUpdate();
    void startupComplete();
    void beginShutdown();
    // OnDisconnection, then the objects are deleted (the libraries stay open
    // until unloadAll, so that the program can release what still runs
    // their code).
    void disconnectAll();
    void unloadAll();

    int count() const { return int(addIns_.size()); }

private:
    void eachAddIn(const char* what, const std::function<void(addin::IDTExtensibility2&)>& body);
    Report report_;
    std::vector<std::unique_ptr<LoadedAddIn>> addIns_;
};

}  // namespace mailclient::app
