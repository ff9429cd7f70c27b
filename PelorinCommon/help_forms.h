// The two help pop-ups of the settings pages: small borderless forms of fixed
// labels with a close button `pbClose`. Each is one instance (gui::Load),
// loaded when shown and unloaded when closed.
#pragma once

#include <QDialog>

#include "platform/gui/form_list.h"

class QPushButton;

// Shared frame of the pop-ups: labels in a column, the close button below.
class HelpPopup : public QDialog {
    Q_OBJECT
public:
    QPushButton* pbClose = nullptr;

protected:
    // One label per text; with a `wrapWidth` each text is wrapped at word
    // boundaries and its label is at least that wide.
    HelpPopup(const QStringList& lines, const QString& objectName, int wrapWidth = 0);
    // Moves the form to (X, Y) screen twips and shows it modally.
    void showAtTwips(float X, float Y);
};

// How list entries of the friend and spammer lists match a sender.
class FriendHelpForm : public HelpPopup {
    Q_OBJECT
public:
    static FriendHelpForm* Load();
    static void Unload();
    static void ShowAt(float X, float Y);
    static const QStringList& Lines();

protected:
    // Unloads itself when it loses the focus.
    bool event(QEvent* e) override;

private:
    friend FriendHelpForm* gui::Load<FriendHelpForm>();
    FriendHelpForm();
};

// How the three parts of the private rules page work together.
class PrivateHelpForm : public HelpPopup {
    Q_OBJECT
public:
    static PrivateHelpForm* Load();
    // Its lines joined into the two paragraphs they were cut from, as shown.
    static const QStringList& Paragraphs();
    static void Unload();
    static void ShowAt(float X, float Y);
    static const QStringList& Lines();

private:
    friend PrivateHelpForm* gui::Load<PrivateHelpForm>();
    PrivateHelpForm();
};
