/*
 * Builds the application object around a Session and answers the version, name space, explorers
 * and inspectors queries. create is the only way to make one, since the constructor is private. It
 * links the session back to the application and gives Explorers a raw pointer to it, and the
 * destructor clears the session's link. Startup and Quit are Qt signals, and quit_ stops a queued
 * Startup from firing after quit.
 */
#include "mailclient/model/application.h"

#include "mailclient/model/explorers.h"
#include "mailclient/model/inspectors.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"

namespace mailclient::model {

std::shared_ptr<Application> Application::create(const std::filesystem::path& profileDir,
                                                 std::shared_ptr<ModelServices> services) {
    auto session = std::make_shared<Session>(profileDir, std::move(services));
    // new is used because make_shared cannot reach the private constructor. Owning the object
    // through a shared_ptr is what enable_shared_from_this needs.
    std::shared_ptr<Application> app(new Application(session));
    // The back-link is set before the Explorers and Inspectors exist.
    session->setApplication(app.get());
    app->explorers_ = std::make_shared<model::Explorers>(app.get());
    app->inspectors_ = std::make_shared<model::Inspectors>();
    return app;
}

Application::Application(std::shared_ptr<Session> session) : session_(std::move(session)) {}

Application::~Application() {
    if (session_) session_->setApplication(nullptr);
}

QString Application::Version() const {
    // The registry text is taken as CP949 and converted to UTF-8; a missing or empty value gives
    // kDefaultVersion.
    auto text =
        platform::registry::readString(platform::HKEY_CURRENT_USER, kVersionKey, kVersionValue);
    if (text && !text->empty())
        return QString::fromStdString(platform::codepage::cp949ToUtf8(*text));
    return QString::fromLatin1(kDefaultVersion);
}

std::shared_ptr<NameSpace> Application::GetNamespace(const QString& type) {
    // Only "MAPI" is accepted, in any letter case; any other name raises an invalid procedure
    // call.
    if (type.compare(QStringLiteral("MAPI"), Qt::CaseInsensitive) != 0)
        raise(vb::kInvalidProcedureCall,
              QStringLiteral("알 수 없는 이름 공간입니다: %1").arg(type));
    return session_->nameSpace();
}

std::shared_ptr<model::Explorers> Application::Explorers() {
    return explorers_;
}
std::shared_ptr<model::Inspectors> Application::Inspectors() {
    return inspectors_;
}
std::shared_ptr<Explorer> Application::ActiveExplorer() {
    return explorers_->active();
}

void Application::startup() {
    // A client that quits before the event loop got here has disconnected
    // its add-ins already; they must not start up after that.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!quit_) Q_EMIT Startup();
        },
        Qt::QueuedConnection);
}

void Application::quit() {
    // The flag is set before the explorers close, so a Startup still queued sees it and stays
    // silent.
    quit_ = true;
    explorers_->closeAll();
    Q_EMIT Quit();
}

}  // namespace mailclient::model
