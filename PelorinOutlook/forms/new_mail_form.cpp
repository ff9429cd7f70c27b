/*
 * Shows a small tool window that stays on top, with a coloured header and the subject of the mail
 * being checked. NewMailStart clears the window and places it at the screen's top right when it is
 * not already shown, and SetSubject updates the label while it is up. NewMailEnd and the check box
 * both write Option_NewMail_Ask and hide the window; the check box also hands the window to
 * UnloadLater.
 */
#include "PelorinOutlook/forms/new_mail_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/top_most_window.h"
#include "PelorinOutlook/forms/unload_later.h"
#include "platform/gui/form_list.h"
#include "platform/gui/twips.h"
#include "platform/vb/skip_errors.h"
#include "platform/vb/vb.h"
#include "ui_new_mail_form.h"

namespace forms {
namespace {

// A subject of up to 20 characters is shown whole; one of 21 characters becomes its first 20 plus
// "...".
constexpr int kShownSubjectLength = 20;
// Gap between the pop-up and the screen's top and right edges, in pixels.
constexpr int kScreenGapPixels = 50;
const QColor kHeaderColor(0x2B, 0x57, 0x97);

// The header picture: a small white envelope.
QPixmap headerPicture() {
    QPixmap picture(22, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Half-pixel coordinates centre the 1.5-pixel pen on the pixel grid, and the polyline from the
    // two top corners to (11, 10) draws the flap.
    painter.drawRect(QRectF(1.5, 2.5, 19, 12));
    painter.drawPolyline(QPolygonF({QPointF(1.5, 2.5), QPointF(11, 10), QPointF(20.5, 2.5)}));
    return picture;
}

}  // namespace

NewMailForm::NewMailForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::NewMailForm>()) {
    ui->setupUi(this);
    // The pop-up never takes the keyboard away from what the user is doing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette header = ui->frmHeader->palette();
    header.setColor(QPalette::Window, kHeaderColor);
    header.setColor(QPalette::WindowText, Qt::white);
    ui->frmHeader->setPalette(header);
    ui->pbHeader->setPixmap(headerPicture());
    QFont bold = ui->lbWindowTitle->font();
    bold.setBold(true);
    ui->lbWindowTitle->setFont(bold);
    connect(ui->cbDontShow, &QCheckBox::toggled, this, &NewMailForm::cbDontShow_Click);
}

NewMailForm::~NewMailForm() = default;

void NewMailForm::SetSubject(const QString& subject) {
    vb::SkipErrors([&] {
        ui->lbSubject->setText(subject.size() < kShownSubjectLength + 1
                                   ? subject
                                   : subject.left(kShownSubjectLength) + QStringLiteral("..."));
    });
}

QString NewMailForm::shownSubject() const {
    return ui->lbSubject->text();
}

void NewMailForm::NewMailStart() {
    vb::SkipErrors([&] {
        if (isVisible() || engine::Option_NewMail_Ask == vb::False) return;
        // The subject is cleared and the size recomputed first, so the placement uses the size of
        // the empty pop-up.
        ui->lbSubject->setText(QString());
        adjustSize();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double twipsX = gui::TwipsPerPixelX(screen);
        const double twipsY = gui::TwipsPerPixelY(screen);
        // All sizes are converted to twips for SetTopMostWindow; if there is no screen, a width of
        // 1024 pixels is assumed.
        const double screenWidth = (screen ? screen->geometry().width() : 1024) * twipsX;
        const double width = this->width() * twipsX;
        const double height = this->height() * twipsY;
        // For example, at 15 twips per pixel, with a 1920-pixel screen and a 300-pixel pop-up, the
        // left edge is 28800 - 4500 - 750 = 23550 twips and the top edge is 750.
        SetTopMostWindow(this,
                         static_cast<int32_t>(screenWidth - width - kScreenGapPixels * twipsX),
                         static_cast<int32_t>(kScreenGapPixels * twipsY),
                         static_cast<int32_t>(width), static_cast<int32_t>(height));
    });
}

void NewMailForm::NewMailEnd() {
    // A ticked box means the pop-up should not ask again, so it stores False.
    engine::Option_NewMail_Ask = ui->cbDontShow->isChecked() ? vb::False : vb::True;
    hide();
}

void NewMailForm::cbDontShow_Click() {
    // Any toggle of the box, whether on or off, stores the box, hides the pop-up and then unloads
    // it.
    NewMailEnd();
    UnloadLater(this);
}

void NewMailForm::closeEvent(QCloseEvent* event) {
    if (gui::UnloadModeOf(this) == gui::vbFormControlMenu) {
        event->ignore();
        return;
    }
    engine::Option_NewMail_Ask = ui->cbDontShow->isChecked() ? vb::False : vb::True;
    QWidget::closeEvent(event);
}

}  // namespace forms
