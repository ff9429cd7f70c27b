// UpdateForm: the updater's one window. Its start button fetches the remote
// file list, downloads every newer file into the Temp folder with a file and
// a total progress bar, installs them into the program's folder, starts the
// ones marked "exe", records the new local list and the list version
// ("Update" in the registry).
//
// Nothing is installed unless every changed file arrived whole: a download
// that fails (an error status, a short or broken transfer, a digest other
// than the list's) leaves the installed files as they were. The install
// itself is one step (update_install.h): every file, the local list and the
// list version, or none of them, also across a kill; the window finishes an
// interrupted one when it opens. Each file is renamed over its target, so a
// program or library that is running keeps its old file and the next start
// finds the new one. The Temp folder is never followed where a link stands
// in its place or in it.
// The list and the files are fetched over https only, with the server's
// certificate checked. A file is taken only up to the size its HEAD announced
// and never beyond 256 MiB; a larger announced size, or files the disk has no
// room for, are refused before any file is fetched.
#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PelorinUpdater/update_file_list.h"

class InternetTransfer;
namespace Ui {
class UpdateForm;
}

class UpdateForm : public QWidget {
    Q_OBJECT
public:
    // `programFolder` holds the installed files and "update.dat";
    // `baseAddress` is the address of the update folder on the product's
    // server, ending with "/".
    UpdateForm(const QString& programFolder, const QString& baseAddress, QWidget* parent = nullptr);
    ~UpdateForm() override;

    void cmdStart_Click();
    void cmdCancel_Click();

    // Starts an installed file of kind "exe"; the default starts it detached.
    std::function<bool(const QString& path)> StartProgram;

    // The transfer control, for its request time-out.
    InternetTransfer& Transfer() { return *Trans; }
    QString TempFolder() const { return tempFolder_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateProgram();
    bool DownLoadFileList(const QString& url);
    bool CalTotalFileSize();
    // False, with the reason, when the disk has no room for files of `total` bytes.
    bool HasRoomFor(qint64 total);
    bool DownLoadFile(const QString& url, const QString& name, const QString& sha256);
    bool CopyDownloadFile();
    void CheckFileExecute();
    void SetUpdateEnd();
    void Trans_StateChanged(int16_t State);
    void receiveFile();
    void waitForTransfer(bool stopOnCancel);
    bool isVerifiedAddress(const QString& url);
    void setIdle();
    void setCancelButton(const QString& caption, const QString& tag);
    void setStatus(const QString& text);
    void Unload();
    void FormUnload();
    void MakeTempFolder();
    QString targetPath(const UpdateFileEntry& entry) const;

    std::unique_ptr<Ui::UpdateForm> ui;
    std::unique_ptr<InternetTransfer> Trans;
    QString programFolder_;
    QString baseAddress_;
    QString tempFolder_;

    RemoteUpdateList remote_;
    std::vector<InstalledFile> saveList_;
    int changedCount_ = 0;

    enum class Mode { List, Size, File } mode_ = Mode::List;
    bool cancelFlag_ = false;
    bool downloadError_ = false;
    QString failReason_;  // why the last list or file was refused, "" when no reason to add
    QByteArray listText_;
    qint64 headSize_ = -1;              // the last HEAD's Content-length, -1 when none
    QHash<QString, qint64> headSizes_;  // file name -> its announced size
    QFile file_;
    QString fileName_;
    qint64 fileSize_ = -1;
    qint64 fileDone_ = 0;
    qint64 totalSize_ = 0;
    qint64 totalDone_ = 0;
    QCryptographicHash fileHash_{QCryptographicHash::Sha256};
    bool unloading_ = false;
    bool unloaded_ = false;
};
