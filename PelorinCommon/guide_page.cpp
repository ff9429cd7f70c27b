/*
 * Base of the guide pages: it binds the common buttons and the don't-ask box by object name, runs
 * a page modally and turns the way the page was left into its result. cmdNext stores the page's
 * controls and gives the next page. cmdPrev gives the previous page without storing. The close box
 * or Escape asks first and then gives 0. closingByButton_ lets closeEvent accept without the
 * question once a button has ended the page.
 */
#include "PelorinCommon/guide_page.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>

#include "PelorinCommon/check_box_value.h"
#include "PelorinCommon/guide_options.h"
#include "PelorinCommon/message_box_title.h"
#include "PelorinControl/pl_image_button.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/gui/modal_dialog.h"
#include "platform/vb/vb.h"

using PelorinControl::PLImageButton;

GuidePage::GuidePage(int previous, int next, QWidget* parent)
    : QDialog(parent), previous_(previous), next_(next) {}

void GuidePage::bindCommonControls() {
    // Each control is optional; the first page has no cmdPrev, so nothing is connected for it.
    if (auto* next = findChild<PLImageButton*>(QStringLiteral("cmdNext")))
        connect(next, &PLImageButton::Click, this, &GuidePage::cmdNext_Click);
    if (auto* prev = findChild<PLImageButton*>(QStringLiteral("cmdPrev")))
        connect(prev, &PLImageButton::Click, this, &GuidePage::cmdPrev_Click);
    dontAsk_ = findChild<QCheckBox*>(QStringLiteral("cbDontAsk"));
    if (dontAsk_) {
        // Ticked means the guide is not shown at start, that is, Ask is false.
        dontAsk_->setChecked(DataModule::GuideOption().Ask == vb::False);
        connect(dontAsk_, &QCheckBox::stateChanged, this, &GuidePage::cbDontAsk_Click);
    }
}

int GuidePage::showPage() {
    // Nobody to answer (no display): the page is not shown and gives the
    // result it holds, which ends the walk for every page but the second.
    gui::ShowModal(this, QDialog::Rejected);
    return result_;
}

void GuidePage::cbDontAsk_Click() {
    // The box writes Ask at once rather than on cmdNext, so the choice holds even when the page is
    // left by cmdPrev or closed.
    DataModule::GuideOption().Ask = vb::fromBool(DataModule::CheckBoxValue(dontAsk_) != 1);
}

void GuidePage::cmdNext_Click() {
    storeControls();
    // storeControls runs first, so the block already holds this page's values when the caller
    // reads the result.
    result_ = next_;
    closingByButton_ = true;
    done(QDialog::Accepted);
}

void GuidePage::cmdPrev_Click() {
    result_ = previous_;
    closingByButton_ = true;
    done(QDialog::Rejected);
}

void GuidePage::closeEvent(QCloseEvent* event) {
    // There is no question when a button ended the page, when code unloads the form, or when the
    // page is hidden.
    if (closingByButton_ || gui::UnloadModeOf(this) == gui::vbFormCode || !isVisible()) {
        event->accept();
        return;
    }
    const int answer = gui::MsgBox(QStringLiteral("펠로린 가이드를 종료하시겠습니까?"),
                                   gui::vbYesNo + gui::vbQuestion, pelorin::kMessageBoxTitle, this);
    if (answer != gui::vbYes) {
        event->ignore();
        return;
    }
    // The guide ends here; this page writes nothing.
    result_ = 0;
    event->accept();
    // The close is accepted, and done() ends the modal run with Rejected.
    done(QDialog::Rejected);
}

void GuidePage::keyPressEvent(QKeyEvent* event) {
    // Escape is the close box: it asks before ending the guide.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // close() is used instead of QDialog's own Escape handling, which would reject without
        // passing through closeEvent.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
