/*
 * A window that fetches the update list, works out which files changed, measures them with HEAD
 * requests and downloads each into a Temp folder in the program folder. Each download is checked
 * for size and digest, then all are handed to update_install for an all-or-nothing install, and
 * any exe entries are started. UpdateProgram runs these steps in order; each step starts a
 * transfer, and waitForTransfer pumps events until Trans_StateChanged has filled the shared
 * members (listText_, headSize_, fileSize_, fileDone_, downloadError_, failReason_) as mode_
 * directs. cancelFlag_ is set by the cancel button during those event loops and is checked after
 * each step. The cancel button's Tag "1" makes it close the window, and "0" makes it cancel the
 * update.
 */
#include "PelorinUpdater/update_form.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "PelorinCommon/internet_transfer.h"
#include "PelorinCommon/message_box_title.h"
#include "PelorinCommon/product_server.h"
#include "PelorinUpdater/update_install.h"
#include "platform/core/codepage.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"
#include "ui_update_form.h"

namespace {

constexpr int32_t kChunkSize = 2048;
// The list is at most 31 short lines: a larger one is not a list.
constexpr qint64 kListSizeLimit = 64 * 1024;
// The list and each file's size are fetched within this many seconds.
constexpr int32_t kShortDeadline = 30;
// A file has a minute plus the time its size limit takes at 16 KiB/s: at
// most 4 h 34 min for the largest file, a few minutes for a real one.
constexpr int32_t kFileDeadlineBase = 60;
constexpr qint64 kSlowestRate = 16 * 1024;
// The largest update file taken, announced or not: the product's files are a
// few MiB. A larger announced size is refused before anything is fetched; a
// file without one stops at this size.
constexpr qint64 kFileSizeLimit = qint64(256) * 1024 * 1024;
const QString kListFailed = QStringLiteral("업데이트할 파일 목록을 다운로드 하지 못했습니다.");
const QString& kNotSecure = product_server::kNotSecureMessage;
const QString kCertificateRejected =
    QStringLiteral("업데이트 서버의 인증서를 확인할 수 없어 연결을 끊었습니다.");
const QString kDigestMismatch =
    QStringLiteral("파일이 목록에 적힌 내용과 달라 설치하지 않았습니다.");
const QString kSizeFailed = QStringLiteral("총 파일 크기를 측정하는데 실패했습니다");

QString bytesText(qint64 n) {
    return vb::Format(static_cast<double>(n), QStringLiteral("###,###"));
}

// Progress bars take int, so larger sizes are capped at the int maximum and negative ones show as
// 0, and the bar never wraps.
int barValue(qint64 n) {
    return static_cast<int>(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}

}  // namespace

UpdateForm::UpdateForm(const QString& programFolder, const QString& baseAddress, QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::UpdateForm>()),
      Trans(std::make_unique<InternetTransfer>()),
      programFolder_(programFolder),
      baseAddress_(baseAddress),
      tempFolder_(QDir(programFolder).filePath(QStringLiteral("Temp"))) {
    ui->setupUi(this);
    // StartProgram is a replaceable member that CheckFileExecute calls; by default it starts the
    // file detached, with the file's own folder as working directory.
    StartProgram = [](const QString& path) {
        return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
    };
    connect(ui->cmdStart, &PelorinControl::UpdateButton::Click, this, &UpdateForm::cmdStart_Click);
    connect(ui->cmdCancel, &PelorinControl::UpdateButton::Click, this,
            &UpdateForm::cmdCancel_Click);
    connect(Trans.get(), &InternetTransfer::StateChanged, this, &UpdateForm::Trans_StateChanged);
    // An install cut short in an earlier run is finished or undone before Temp is prepared and
    // before anything can start.
    update_install::RecoverInterruptedInstall(programFolder_);
    MakeTempFolder();
    setCancelButton(QStringLiteral("마침"), QStringLiteral("1"));
    cancelFlag_ = false;
}

UpdateForm::~UpdateForm() {
    // FormUnload guards itself with unloaded_, so it does nothing here if a close already cleaned
    // up.
    FormUnload();
}

void UpdateForm::cmdStart_Click() {
    // Clears both flags left from an earlier run, since every step of UpdateProgram stops once
    // either is set.
    cancelFlag_ = false;
    downloadError_ = false;
    ui->cmdStart->setEnabled(false);
    ui->cmdCancel->setEnabled(true);
    setCancelButton(QStringLiteral("취소"), QStringLiteral("0"));
    UpdateProgram();
}

void UpdateForm::cmdCancel_Click() {
    // Tag "1" means no update is running, so the button just closes the window.
    if (ui->cmdCancel->property("Tag").toString() == QLatin1String("1")) {
        Unload();
        return;
    }
    if (gui::MsgBox(QStringLiteral("업데이트를 취소하시겠습니까?"), gui::vbYesNo,
                    pelorin::kMessageBoxTitle, this) != gui::vbYes)
        return;
    // The running step sees the flag once its event loop returns, and UpdateProgram then reports
    // the cancel and closes the window.
    cancelFlag_ = true;
    ui->cmdStart->setEnabled(true);
    setCancelButton(QStringLiteral("마침"), QStringLiteral("1"));
    // Ends a transfer that is waiting for the server now, not at its next chunk.
    if (Trans->StillExecuting()) Trans->Cancel();
}

void UpdateForm::closeEvent(QCloseEvent* event) {
    // The close box does nothing: the window goes through its cancel button.
    if (!unloading_) {
        event->ignore();
        return;
    }
    FormUnload();
    event->accept();
}

void UpdateForm::Unload() {
    // close() gets past closeEvent only while unloading_ is set, so the flag is set just around
    // the call.
    unloading_ = true;
    close();
    unloading_ = false;
}

void UpdateForm::FormUnload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (Trans->StillExecuting()) Trans->Cancel();
    // A partial download that is still open is closed before the folder holding it is removed.
    if (file_.isOpen()) file_.close();
    // A link in the Temp folder's place, or in it, goes itself: what it
    // points to is not the updater's to delete.
    std::error_code error;
    // Errors go into the error_code and are ignored, so teardown never throws from the destructor.
    std::filesystem::remove_all(tempFolder_.toStdString(), error);
}

void UpdateForm::MakeTempFolder() {
    // Downloads are written only into a real folder of the program folder,
    // never through a link left in its place.
    const QFileInfo temp(tempFolder_);
    // A link or a plain file named Temp is removed so mkpath can create a real folder there; an
    // existing real folder is kept along with its contents.
    if (temp.isSymLink() || (temp.exists() && !temp.isDir())) QFile::remove(tempFolder_);
    QDir().mkpath(tempFolder_);
}

void UpdateForm::setCancelButton(const QString& caption, const QString& tag) {
    ui->cmdCancel->setCaption(caption);
    ui->cmdCancel->setProperty("Tag", tag);
}

void UpdateForm::setStatus(const QString& text) {
    ui->lbTitle->setText(text);
}

void UpdateForm::setIdle() {
    ui->cmdStart->setEnabled(true);
    setCancelButton(QStringLiteral("마침"), QStringLiteral("1"));
}

void UpdateForm::UpdateProgram() {
    // Read before the download so the comparison uses what was installed at the start. A missing
    // local file gives an empty list, which marks every remote file.
    const std::vector<InstalledFile> installed =
        LoadFileVersion(QDir(programFolder_).filePath(QStringLiteral("update.dat")));
    // The steps run in a lambda so each failure can return out of it and still reach the cancel
    // check below.
    [&] {
        if (!DownLoadFileList(baseAddress_ + QStringLiteral("update.dat"))) {
            setStatus(failReason_.isEmpty() ? kListFailed : kListFailed + u'\n' + failReason_);
            setIdle();
            return;
        }
        // CompareLists sets NeedsUpdate on remote_'s entries, and every later step filters on that
        // flag.
        saveList_ = CompareLists(remote_, installed);
        changedCount_ = CountNeedingUpdate(remote_);
        if (changedCount_ == 0) {
            setStatus(QStringLiteral("업데이트할 파일이 없습니다."));
            setCancelButton(QStringLiteral("마침"), QStringLiteral("1"));
            // When there is nothing to install, the list version is recorded here, since no
            // install will record it.
            update_install::RecordListVersion(remote_.Version);
            return;
        }
        if (!CalTotalFileSize()) {
            // A cancel is reported after the lambda, so the failure text does not replace that
            // report.
            if (!cancelFlag_) setStatus(failReason_.isEmpty() ? kSizeFailed : failReason_);
            setIdle();
            return;
        }
        ui->pbTotal->setMaximum(barValue(totalSize_));
        ui->pbTotal->setValue(0);
        totalDone_ = 0;
        setStatus(QStringLiteral("파일을 다운로드 하고 있는 중입니다."));
        int k = 0;
        for (const UpdateFileEntry& entry : remote_.Files) {
            if (!entry.NeedsUpdate) continue;
            // Checked before each file as well as after it, since the flag can be set during the
            // event loop of any earlier transfer.
            if (cancelFlag_) return;
            ++k;
            ui->lbFileList->setText(
                QStringLiteral(" 전체진행률 (%1/%2)").arg(k).arg(changedCount_));
            if (!DownLoadFile(baseAddress_ + entry.Name, entry.Name, entry.Sha256)) {
                setStatus(failReason_.isEmpty()
                              ? entry.Name + QStringLiteral("파일을 다운로드 하지 못했습니다.")
                              : entry.Name + failReason_);
                setIdle();
                return;
            }
            if (cancelFlag_) return;
        }
        // Each retry runs the whole install again, and the loop lasts for as long as the user
        // picks retry.
        while (!CopyDownloadFile()) {
            setStatus(QStringLiteral("파일을 복사할 수 없었습니다."));
            if (gui::MsgBox(
                    QStringLiteral("파일을 복사하는데 실패했습니다. 아웃룩이 실행중이라면") +
                        QStringLiteral("\r\n종료하신뒤 다시시도를 눌러주세요."),
                    gui::vbRetryCancel, QString(), this) != gui::vbRetry) {
                setIdle();
                return;
            }
        }
        // Exe entries are started only after the install succeeded.
        CheckFileExecute();
        SetUpdateEnd();
    }();
    // A cancel seen inside a step and one seen between files both end here: the window reports it
    // and closes.
    if (cancelFlag_) {
        setStatus(QStringLiteral("업데이트를 취소했습니다."));
        Unload();
    }
}

bool UpdateForm::isVerifiedAddress(const QString& url) {
    // Only the scheme is checked. Any other scheme leaves failReason_ set to the not-secure
    // message, which the list status then shows.
    if (QUrl(url).scheme() == QLatin1String("https")) return true;
    failReason_ = kNotSecure;
    return false;
}

// Pumps events so that Trans_StateChanged and button clicks run while a transfer is active. With
// stopOnCancel set, the wait ends on a cancel even if the transfer is still running.
void UpdateForm::waitForTransfer(bool stopOnCancel) {
    while (Trans->StillExecuting() && !(stopOnCancel && cancelFlag_)) {
        gui::DoEvents();
        if (Trans->StillExecuting()) QThread::usleep(500);
    }
}

bool UpdateForm::DownLoadFileList(const QString& url) {
    mode_ = Mode::List;
    listText_.clear();
    remote_ = RemoteUpdateList{};
    downloadError_ = false;
    failReason_.clear();
    if (!isVerifiedAddress(url)) return false;
    Trans->MaxBodySize = kListSizeLimit;
    Trans->Deadline = kShortDeadline;
    try {
        Trans->Execute(url);
    } catch (const std::exception& e) {
        vb::recordError(e);
        return false;
    }
    // This wait ignores cancelFlag_; cmdCancel_Click also cancels the running transfer itself.
    waitForTransfer(false);
    if (downloadError_ || cancelFlag_) return false;
    const QString text = QString::fromStdString(platform::codepage::cp949ToUtf8(
        std::string_view(listText_.constData(), static_cast<size_t>(listText_.size()))));
    const auto list = ParseUpdateList(text);
    // A list that does not parse leaves failReason_ empty, so the status shows only the general
    // list message.
    if (!list) return false;
    remote_ = *list;
    return true;
}

bool UpdateForm::CalTotalFileSize() {
    setStatus(QStringLiteral("다운로드할 파일 용량을 계산중입니다."));
    totalSize_ = 0;
    // Rebuilt on each run; DownLoadFile looks up each file's announced size here by name.
    headSizes_.clear();
    failReason_.clear();
    for (const UpdateFileEntry& entry : remote_.Files) {
        if (!entry.NeedsUpdate) continue;
        mode_ = Mode::Size;
        // Stays -1 when no completed answer sets it; it then counts as 0 in the total and as
        // unknown in DownLoadFile.
        headSize_ = -1;
        downloadError_ = false;
        Trans->Deadline = kShortDeadline;
        try {
            Trans->Execute(baseAddress_ + entry.Name, QStringLiteral("HEAD"));
        } catch (const std::exception& e) {
            vb::recordError(e);
            return false;
        }
        // Unlike the list download, size requests stop waiting as soon as the user cancels.
        waitForTransfer(true);
        if (downloadError_ || cancelFlag_) return false;
        if (headSize_ > kFileSizeLimit) {
            failReason_ = entry.Name + QStringLiteral("파일의 크기(") + bytesText(headSize_) +
                          QStringLiteral(" bytes)가 너무 커서 받지 않았습니다.");
            return false;
        }
        headSizes_[entry.Name] = headSize_;
        // For example, sizes 1000 and 2500 give a total of 3500 for the total bar and the disk
        // check.
        totalSize_ += std::max<qint64>(headSize_, 0);
    }
    return HasRoomFor(totalSize_);
}

bool UpdateForm::HasRoomFor(qint64 total) {
    // The files go to the Temp folder, and the install copies them once more
    // beside their targets; on one file system they need twice their size.
    const QStorageInfo temp(tempFolder_);
    const QStorageInfo program(programFolder_);
    const bool shared = temp.device() == program.device();
    // For example, 10 MiB of files on one device need 20 MiB free. On two devices each one needs
    // 10 MiB, so the smaller free space is the one compared.
    const qint64 needed = shared ? 2 * total : total;
    qint64 available = temp.bytesAvailable();
    if (!shared) available = std::min(available, program.bytesAvailable());
    // When a volume cannot be queried, the check passes instead of blocking the update.
    if (!temp.isValid() || (!shared && !program.isValid()) || available >= needed) return true;
    failReason_ =
        QStringLiteral("디스크 공간이 부족해 업데이트 파일을 받지 않았습니다. (필요한 공간 ") +
        bytesText(needed) + QStringLiteral(" bytes, 남은 공간 ") +
        bytesText(std::max<qint64>(available, 0)) + QStringLiteral(" bytes)");
    return false;
}

bool UpdateForm::DownLoadFile(const QString& url, const QString& name, const QString& sha256) {
    mode_ = Mode::File;
    fileName_ = name;
    downloadError_ = false;
    failReason_.clear();
    fileSize_ = -1;
    fileDone_ = 0;
    fileHash_.reset();
    const QString path = QDir(tempFolder_).filePath(name);
    // A leftover from an earlier attempt is removed, so the download starts on an empty file.
    QFile::remove(path);
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly)) return false;
    // The file may be as large as its size announced, and no larger.
    const qint64 announced = headSizes_.value(name, -1);
    // For example, an announced 5 MiB caps the body at 5 MiB, and an unannounced size takes the
    // 256 MiB limit.
    Trans->MaxBodySize = announced >= 0 ? std::min(announced, kFileSizeLimit) : kFileSizeLimit;
    // For example, an announced 2 MiB gives 60 + 2097152 / 16384 = 60 + 128 = 188 seconds.
    Trans->Deadline = static_cast<int32_t>(kFileDeadlineBase + Trans->MaxBodySize / kSlowestRate);
    try {
        Trans->Execute(url);
        waitForTransfer(false);
    } catch (const std::exception& e) {
        vb::recordError(e);
        downloadError_ = true;
    }
    // Closed before the checks, so the file on disk is complete before it is kept or removed.
    file_.close();
    // A file counts only when it is whole: all the bytes the server announced
    // for it, in its answer and before in its size, and, when the list gives
    // one, the list's digest.
    if (!downloadError_ && !cancelFlag_ && fileSize_ >= 0 && fileDone_ != fileSize_)
        downloadError_ = true;
    if (!downloadError_ && !cancelFlag_ && announced >= 0 && fileDone_ != announced)
        downloadError_ = true;
    if (!downloadError_ && !cancelFlag_ && !sha256.isEmpty() &&
        QString::fromLatin1(fileHash_.result().toHex()) != sha256) {
        downloadError_ = true;
        failReason_ = kDigestMismatch;
    }
    // A failed or cancelled download leaves nothing in Temp.
    if (downloadError_ || cancelFlag_) QFile::remove(path);
    return !downloadError_;
}

void UpdateForm::Trans_StateChanged(int16_t State) {
    if (State == InternetTransfer::icError) {
        // No connection, an error status such as 404, a time-out: nothing arrived.
        downloadError_ = true;
        if (Trans->CertificateRejected()) failReason_ = kCertificateRejected;
        return;
    }
    // Every state other than a completed answer is ignored; only then is the body read, in the way
    // mode_ names.
    if (State != InternetTransfer::icResponseCompleted) return;
    try {
        switch (mode_) {
            case Mode::List:
                for (;;) {
                    const QByteArray chunk = Trans->GetChunk(kChunkSize);
                    // An empty chunk ends the body, and the whole list is gathered before any
                    // parsing.
                    if (chunk.isEmpty()) break;
                    listText_ += chunk;
                }
                break;
            case Mode::Size: {
                // A size that is no count fails the measuring.
                const auto length =
                    ParseContentLength(Trans->GetHeader(QStringLiteral("Content-length")));
                // The raise lands in the catch below, which marks the measuring as failed.
                if (!length) vb::Err().Raise(vb::kTypeMismatch, QStringLiteral("Content-length"));
                headSize_ = *length;
                break;
            }
            case Mode::File:
                receiveFile();
                break;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
        downloadError_ = true;
        Trans->Cancel();
    }
}

void UpdateForm::receiveFile() {
    // Set to -1 when the answer has no usable Content-length; the bar and the text then show 0 as
    // the size, and DownLoadFile skips its length check against it.
    fileSize_ = ParseContentLength(Trans->GetHeader(QStringLiteral("Content-length"))).value_or(-1);
    const qint64 shownSize = std::max<qint64>(fileSize_, 0);
    ui->pbFile->setMaximum(barValue(shownSize));
    ui->pbFile->setValue(0);
    ui->lbFileName->setText(QStringLiteral(" 파일 ") + fileName_);
    ui->lbFileBytes->setText(QStringLiteral(" (0/") + bytesText(shownSize) +
                             QStringLiteral(" bytes)"));
    fileDone_ = 0;
    for (;;) {
        const QByteArray chunk = Trans->GetChunk(kChunkSize);
        if (chunk.isEmpty()) break;
        if (file_.write(chunk) != chunk.size())
            vb::Err().Raise(vb::kFileNotFound, file_.errorString());
        fileHash_.addData(chunk);
        fileDone_ += chunk.size();
        totalDone_ += chunk.size();
        // The bar is capped at its maximum, since more bytes than announced can arrive before the
        // checks refuse the file.
        ui->pbFile->setValue(barValue(std::min(fileDone_, shownSize)));
        ui->lbFileBytes->setText(QStringLiteral(" (") + bytesText(fileDone_) + u'/' +
                                 bytesText(shownSize) + QStringLiteral(" bytes)"));
        ui->pbTotal->setValue(barValue(std::min(totalDone_, totalSize_)));
        ui->lbTotalBytes->setText(u'(' + bytesText(totalDone_) + u'/' + bytesText(totalSize_) +
                                  QStringLiteral(" bytes)"));
        // Lets a cancel click arrive while the body streams in; the loop then stops at the next
        // chunk.
        gui::DoEvents();
        if (cancelFlag_) break;
    }
    // The transfer is stopped so the wait ends, and DownLoadFile then removes the partial file.
    if (cancelFlag_) Trans->Cancel();
}

QString UpdateForm::targetPath(const UpdateFileEntry& entry) const {
    QDir folder(programFolder_);
    // Folder was already checked and joined with "/" by ParseUpdateList, so the target stays below
    // the program folder.
    return folder.filePath(entry.Folder.isEmpty() ? entry.Name : entry.Folder + u'/' + entry.Name);
}

bool UpdateForm::CopyDownloadFile() {
    // All or nothing: every changed file, the local list and the list
    // version, or none of them (see update_install.h).
    std::vector<update_install::NewFile> files;
    for (const UpdateFileEntry& entry : remote_.Files) {
        if (!entry.NeedsUpdate) continue;
        const QString relative =
            entry.Folder.isEmpty() ? entry.Name : entry.Folder + u'/' + entry.Name;
        const QFileInfo existing(targetPath(entry));
        // A new file gets read-write for the owner and read for group and others, while an
        // existing target keeps its own mode. A link in the target's place is not read for its
        // mode, and only a new exe entry gets execute bits.
        QFile::Permissions permissions =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (existing.exists() && !existing.isSymLink())
            permissions = existing.permissions();
        else if (entry.Kind.compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0)
            permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        // The source is the Temp copy, found by name alone, and the destination is the path
        // relative to the program folder.
        files.push_back({QDir(tempFolder_).filePath(entry.Name), relative, permissions});
    }
    // The local list text comes from saveList_, built before the download, so it records the
    // remote versions of the installed files.
    return update_install::Install(programFolder_, files, FileVersionText(saveList_),
                                   remote_.Version);
}

void UpdateForm::CheckFileExecute() {
    for (const UpdateFileEntry& entry : remote_.Files) {
        if (!entry.NeedsUpdate) continue;
        if (entry.Kind.compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0) continue;
        // The first program that fails to start ends the loop, and later exe entries are not
        // started.
        if (!StartProgram(targetPath(entry))) return;
    }
}

// The list version was recorded by the install itself.
void UpdateForm::SetUpdateEnd() {
    setStatus(QStringLiteral("업데이트를 완료했습니다."));
    setCancelButton(QStringLiteral("마침"), QStringLiteral("1"));
}
