// The interface between the mail client and its add-ins.
//
// An add-in is a shared library registered under HKCU
// "Software\Microsoft\Office\Outlook\Addins\<ProgID>" with the values
//   "LibraryPath"  REG_SZ     the library (absolute, or relative to the
//                             deliverables' folder platform::paths::appDir())
//   "Description"  REG_SZ     shown when the add-in is loaded
//   "FriendlyName" REG_SZ     optional display name
//   "LoadBehavior" REG_DWORD  3 = load and connect at start-up
// The client opens the library with dlopen and calls its one C entry point
//
//   extern "C" mailclient::addin::IDTExtensibility2*
//   MailClientCreateAddIn(const char* progId, int interfaceVersion);
//
// which creates the add-in object for `progId` (a library may serve several
// ProgIDs), or returns null when it doesn't know the ProgID or was built for
// another `interfaceVersion` (compare with kAddInInterfaceVersion). The client
// owns the object and deletes it after OnDisconnection, before it closes the
// library. Define the entry point with MAILCLIENT_ADDIN_ENTRY_POINT.
//
// Order of calls, all on the user-interface thread:
//   start:  OnConnection(ext_cm_Startup) for every add-in, OnAddInsUpdate,
//           the first explorer window opens and is activated, the
//           application's Startup event, then OnStartupComplete;
//   exit:   the explorer windows close (their Close events), OnBeginShutdown,
//           the application's Quit event, OnDisconnection(ext_dm_HostShutdown),
//           the object is deleted, the library is closed.
// Headless (no windows) the same runs without explorers.
//
// Rules for add-ins: no exception should leave a handler (the client catches
// and reports it, then goes on); by the end of OnDisconnection an add-in must
// have released every object of the model it holds and disconnected its
// handlers, because its code is unloaded right after.
//
// Services of the host: the client always runs a QApplication and its event
// loop, so an add-in may create widgets, timers, a tray icon
// (QSystemTrayIcon, where the desktop has a tray) and pop-up menus (QMenu),
// also in headless mode, where they live on the offscreen platform. The
// model's clipboard picture and folder picker come from the client
// (model::ModelServices). The client's executable exports its symbols, so
// an add-in that links the model statically still shares the client's one
// copy of it at run time.
#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

namespace mailclient::model {
class Application;
}

namespace mailclient::addin {

enum ext_ConnectMode : int {
    ext_cm_AfterStartup = 0,
    ext_cm_Startup = 1,
    ext_cm_External = 2,
    ext_cm_CommandLine = 3,
};

enum ext_DisconnectMode : int {
    ext_dm_HostShutdown = 0,
    ext_dm_UserClosed = 1,
};

// What the client knows of the add-in it connects (its registration).
struct AddInInstance {
    QString ProgId;
    QString Description;
    QString LibraryPath;
};

class IDTExtensibility2 {
public:
    virtual ~IDTExtensibility2() = default;
    virtual void OnConnection(std::shared_ptr<model::Application> Application,
                              ext_ConnectMode ConnectMode, const AddInInstance& AddInInst,
                              QVariantList& custom) = 0;
    virtual void OnDisconnection(ext_DisconnectMode RemoveMode, QVariantList& custom) = 0;
    virtual void OnAddInsUpdate(QVariantList& custom) = 0;
    virtual void OnStartupComplete(QVariantList& custom) = 0;
    virtual void OnBeginShutdown(QVariantList& custom) = 0;
};

inline constexpr int kAddInInterfaceVersion = 1;
inline constexpr const char* kCreateAddInSymbol = "MailClientCreateAddIn";
using CreateAddInFunction = IDTExtensibility2* (*)(const char* progId, int interfaceVersion);

inline constexpr const char* kAddInsKey = "Software\\Microsoft\\Office\\Outlook\\Addins";
inline constexpr const char* kLibraryPathValue = "LibraryPath";
inline constexpr const char* kDescriptionValue = "Description";
inline constexpr const char* kFriendlyNameValue = "FriendlyName";
inline constexpr const char* kLoadBehaviorValue = "LoadBehavior";
// Bits of LoadBehavior: connected, load at start-up.
inline constexpr unsigned kLoadConnected = 1, kLoadAtStartup = 2;

}  // namespace mailclient::addin

// Defines the entry point: MAILCLIENT_ADDIN_ENTRY_POINT(progId, version) { ... }
#define MAILCLIENT_ADDIN_ENTRY_POINT(progIdName, versionName)                               \
    extern "C" __attribute__((visibility("default"))) mailclient::addin::IDTExtensibility2* \
    MailClientCreateAddIn(const char* progIdName, int versionName)
