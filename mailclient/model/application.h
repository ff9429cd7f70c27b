// The mail client's application object: version, name space, explorer and
// inspector windows, and the start-up event.
#pragma once

#include "mailclient/model/model_object.h"

#include <QString>
#include <filesystem>
#include <memory>

namespace mailclient::model {

class Explorer;
class Explorers;
class Inspectors;
class NameSpace;
class ModelServices;
class Session;

// Registry key (HKCU) and value of the client's version text.
inline constexpr const char* kVersionKey = "Software\\Pelorin\\MailClient";
inline constexpr const char* kVersionValue = "Version";
// A current client: one above the 9.x series.
inline constexpr const char* kDefaultVersion = "10.0.0.6626";

class Application : public ModelObject, public std::enable_shared_from_this<Application> {
    Q_OBJECT
public:
    // Opens the profile in `profileDir` (created when missing).
    static std::shared_ptr<Application> create(const std::filesystem::path& profileDir,
                                               std::shared_ptr<ModelServices> services = nullptr);
    ~Application() override;

    int Class() const override { return olApplication; }
    QString Version() const;
    std::shared_ptr<NameSpace> GetNamespace(const QString& type);
    std::shared_ptr<model::Explorers> Explorers();
    std::shared_ptr<model::Inspectors> Inspectors();
    // The last activated explorer that is still open; nothing without one.
    std::shared_ptr<Explorer> ActiveExplorer();

    // Raises Startup (asynchronously, as the client does after loading add-ins);
    // not when quit() came first.
    void startup();
    // Closes every explorer (raising their Close) and discards temporary bars.
    void quit();

    Session& session() { return *session_; }

Q_SIGNALS:
    void Startup();
    void Quit();

private:
    explicit Application(std::shared_ptr<Session> session);
    std::shared_ptr<Session> session_;
    std::shared_ptr<model::Explorers> explorers_;
    std::shared_ptr<model::Inspectors> inspectors_;
    bool quit_ = false;
};

}  // namespace mailclient::model
