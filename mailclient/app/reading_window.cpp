/*
 * Shows one inspector's current item in a top-level window that deletes itself when closed, and
 * keeps the window and the inspector closing together. Closing the window sets closing_ and closes
 * the inspector. A CloseEvent from the inspector posts a close of the window. closing_ keeps each
 * side from closing the other a second time, so windowClosed is emitted only once.
 */
#include "mailclient/app/reading_window.h"

#include "mailclient/app/header_elide.h"
#include "mailclient/app/message_preview.h"
#include "mailclient/model/inspectors.h"
#include "mailclient/model/item.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace mailclient::app {

ReadingWindow::ReadingWindow(std::shared_ptr<model::Inspector> inspector, QWidget* parent)
    : QWidget(parent, Qt::Window), inspector_(std::move(inspector)) {
    setObjectName(QStringLiteral("readingWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    preview_ = new MessagePreview(this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(QStringLiteral("닫기(&C)"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview_, 1);
    layout->addWidget(buttons);

    // Contacts are titled by their full name and other items by their subject. A read that throws
    // leaves subject empty, so the title falls back to the no-subject text.
    QString subject;
    if (auto item = inspector_->CurrentItem()) {
        preview_->showItem(item);
        try {
            subject = item->Class() == model::olContact ? item->FullName() : item->Subject();
        } catch (const std::exception&) {
        }
    }
    setWindowTitle(QStringLiteral("%1 - 메시지")
                       .arg(subject.isEmpty() ? QStringLiteral("(제목 없음)")
                                              : elidedHeaderText(subject, 80)));
    // Closed through the model (an add-in called Close): the window goes too.
    connect(inspector_.get(), &model::Inspector::CloseEvent, this, [this] {
        // The close is posted, not called, so the window does not close inside the CloseEvent
        // handler. It is skipped when the window itself started the close.
        if (!closing_) QTimer::singleShot(0, this, &QWidget::close);
    });
    resize(720, 600);
}

ReadingWindow::~ReadingWindow() = default;

void ReadingWindow::closeEvent(QCloseEvent* event) {
    if (closing_) return event->accept();
    closing_ = true;
    if (inspector_->isOpen()) inspector_->Close();
    event->accept();
    Q_EMIT windowClosed(this);
}

}  // namespace mailclient::app
