// The one message-box service of the Qt programs, with Visual Basic's
// vocabulary. Users get Qt dialogs; tests install a scripted answerer.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QWidget;

namespace gui {

// MsgBox button sets and icons (add them together) and its answers.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

// What a box showed, for tests and logs.
struct ShownBox {
    QString prompt;
    int style = 0;
    QString title;
};

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual int show(const ShownBox& box, QWidget* parent) = 0;
};

// Shows a modal box and returns the answer. An empty title shows no title.
// The prompt is plain text. When nobody can answer (no display and no test
// answering, see headless.h) the box goes to standard error and is answered
// with its default button.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString(),
           QWidget* parent = nullptr);

// Replaces the backend (nullptr: Qt dialogs again). Returns the previous one.
MessageBoxBackend* setMessageBoxBackend(MessageBoxBackend* backend);

// Routes platform::MessageBoxA (the native library's boxes) to MsgBox; a box
// raised on another thread is shown on the user-interface thread while the
// caller waits for the answer.
void installNativeMessageBoxRoute();

// A backend for tests: answers boxes from a queue and fails loudly (records a
// failure and answers Cancel/No/OK) on a box that nobody expected. Installs
// itself while it lives.
class ScriptedMessageBoxes : public MessageBoxBackend {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;
    // Expect one more box; `promptPart` empty matches any prompt.
    void expect(int answer, const QString& promptPart = QString());
    int show(const ShownBox& box, QWidget* parent) override;
    const std::vector<ShownBox>& shown() const { return shown_; }
    // Boxes shown that no expectation matched, and expectations left over.
    QStringList failures() const;

private:
    struct Expectation {
        int answer;
        QString promptPart;
    };
    std::deque<Expectation> queue_;
    std::vector<ShownBox> shown_;
    QStringList unexpected_;
    MessageBoxBackend* previous_;
};

// Processes pending events, as DoEvents does between the steps of a long operation.
void DoEvents();

}  // namespace gui
