/*
 * Two single-instance help pop-ups built on HelpPopup, which lays out its texts as labels above a
 * close button and shows itself modally at a position given in twips. FriendHelpForm gives each of
 * its lines a label and closes when its window is deactivated. PrivateHelpForm keeps its text as
 * lines cut at fixed places, rejoins them into two paragraphs through a table of joints, and wraps
 * the paragraphs at the width of the widest cut line. Each form deletes itself when closed.
 */
#include "PelorinCommon/help_forms.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gui/form_list.h"
#include "platform/gui/modal_dialog.h"
#include "platform/gui/twips.h"

HelpPopup::HelpPopup(const QStringList& lines, const QString& objectName, int wrapWidth)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(objectName);
    // Each close deletes the form along with its labels and button.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("HelpPopup { background: #fffff0; border: 1px solid #808080; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    // One size, that of its texts: a wrapped text gets the height it needs.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        if (wrapWidth > 0) {
            label->setWordWrap(true);
            // The minimum width stops a wrapped label from shrinking to its widest word; the
            // fixed-size layout then gives it the height its wrapped text needs.
            label->setMinimumWidth(wrapWidth);
        }
        layout->addWidget(label);
    }
    pbClose = new QPushButton(QStringLiteral("닫기"), this);
    pbClose->setObjectName(QStringLiteral("pbClose"));
    layout->addWidget(pbClose, 0, Qt::AlignRight);
    connect(pbClose, &QPushButton::clicked, this, &QDialog::close);
}

void HelpPopup::showAtTwips(float X, float Y) {
    // X and Y are converted to pixels separately, each with its own axis's conversion.
    move(gui::TwipsToPixelsX(X), gui::TwipsToPixelsY(Y));
    gui::ShowModal(this);
}

FriendHelpForm::FriendHelpForm() : HelpPopup(Lines(), QStringLiteral("FriendHelpForm")) {}

const QStringList& FriendHelpForm::Lines() {
    static const QStringList lines{
        QStringLiteral("목록의 항목은 이름, 메일 주소 또는 도메인입니다."),
        QStringLiteral("두 단어를 \",\" 로 이어 쓰면 보낸 사람의 이름이나 주소에"),
        QStringLiteral("둘 중 한 단어라도 있으면 해당됩니다.   예) 길동이,gildong@example.com"),
        QStringLiteral("도메인 앞에 \"@\" 를 붙이면 그 도메인에서 온 모든 메일에"),
        QStringLiteral("해당됩니다.   예) @example.com"),
        QStringLiteral("주소만 쓰면 보낸 사람의 주소에 그 주소가 들어 있는 메일에"),
        QStringLiteral("해당됩니다.   예) friend@example.org"),
    };
    return lines;
}

FriendHelpForm* FriendHelpForm::Load() {
    return gui::Load<FriendHelpForm>();
}

void FriendHelpForm::Unload() {
    gui::Unload<FriendHelpForm>();
}

void FriendHelpForm::ShowAt(float X, float Y) {
    Load()->showAtTwips(X, Y);
}

bool FriendHelpForm::event(QEvent* e) {
    // Only a visible form closes on deactivation; the event still goes on to the base class.
    if (e->type() == QEvent::WindowDeactivate && isVisible()) close();
    return HelpPopup::event(e);
}

namespace {

// How each of PrivateHelpForm's lines follows the one before it: the lines
// are two paragraphs cut at fixed places, some inside a word ("설" / "정]")
// or before a particle ("[추가검색설정]" / "이").
enum class Joint { Space, Direct, Paragraph };
// There is one joint per line of Lines(), in order: eleven lines and eleven joints. A line added
// there needs a joint here too, because Paragraphs indexes this array by line number.
constexpr Joint kPrivateHelpJoints[] = {
    Joint::Paragraph, Joint::Space, Joint::Direct, Joint::Direct, Joint::Paragraph, Joint::Direct,
    Joint::Direct,    Joint::Space, Joint::Direct, Joint::Space,  Joint::Direct,
};

// The width the lines were cut for: the widest of them.
int widestLine(const QStringList& lines, const QFont& font) {
    const QFontMetrics metrics(font);
    int widest = 0;
    // horizontalAdvance measures each line unwrapped in the given font; the widest becomes the
    // wrap width.
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

}  // namespace

// The wrap width comes from the cut lines in the application font, while the labels show the
// joined paragraphs.
PrivateHelpForm::PrivateHelpForm()
    : HelpPopup(Paragraphs(), QStringLiteral("PrivateHelpForm"),
                widestLine(Lines(), QApplication::font())) {}

const QStringList& PrivateHelpForm::Paragraphs() {
    static const QStringList paragraphs = [] {
        QStringList joined;
        const QStringList& lines = Lines();
        for (qsizetype n = 0; n < lines.size(); ++n) {
            // The isEmpty test makes the first line start a paragraph whatever its joint, so
            // last() is never called on an empty list.
            if (kPrivateHelpJoints[n] == Joint::Paragraph || joined.isEmpty())
                joined << lines[n];
            else
                joined.last() +=
                    (kPrivateHelpJoints[n] == Joint::Space ? QStringLiteral(" ") : QString()) +
                    lines[n];
        }
        return joined;
    }();
    return paragraphs;
}

const QStringList& PrivateHelpForm::Lines() {
    static const QStringList lines{
        QStringLiteral("개인 규칙을 작성하는 탭에는 크게"),
        QStringLiteral("[간략한 설정] , [자세한 설"),
        QStringLiteral("정] , [추가검색설정]"),
        QStringLiteral("이 있습니다."),
        QStringLiteral(" 기본적으로 쉽게 규칙을 추가히시려면 , 그냥 간략한 설정만으"),
        QStringLiteral("로 단어를 추가하셔서 사용하시면 편합니다. 만약, 좀더 세밀하"),
        QStringLiteral("게 규칙을 추가하시려면 , [자세한 설정]을 이용하시면 됩니다."),
        QStringLiteral("[추가검색설정] 은 두개 이상의 검색 조건을 지정할때 사용합"),
        QStringLiteral("니다. 가령 첨부파일갯수가 3 개이상이고 , 제목이 [광고] 라는"),
        QStringLiteral("메일을 차단하기 위해서는 두개의 검색 조건을 각각 [자세한설"),
        QStringLiteral("정] 과 [추가검색설정] 에 추가하시면 됩니다."),
    };
    return lines;
}

PrivateHelpForm* PrivateHelpForm::Load() {
    return gui::Load<PrivateHelpForm>();
}

void PrivateHelpForm::Unload() {
    gui::Unload<PrivateHelpForm>();
}

void PrivateHelpForm::ShowAt(float X, float Y) {
    Load()->showAtTwips(X, Y);
}
