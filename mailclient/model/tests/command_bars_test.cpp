// Command bars announce what a window shows: one signal per real change, the
// right one, and none when a value is set to what it already is.
#include "mailclient/model/command_bars.h"
#include "mailclient/model/model_services.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QSignalSpy>
#include <functional>
#include <map>
#include <memory>

using namespace mailclient::model;

namespace {

// Makes the picture that a case stores in picture available to PasteFace, in place of the
// clipboard.
class PictureServices : public ModelServices {
public:
    QVariant clipboardPicture() override { return picture; }
    QVariant picture;
};

// A 16×16 image of one colour. Two calls with the same colour give images that compare equal,
// which the "same picture again" case relies on.
QImage filled(QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Counts every change signal of one button, by name.
class ButtonSignals {
public:
    // The spies are held through shared_ptr because QSignalSpy can't be copied and a map's
    // initializer list copies its elements. The map keeps the names sorted, so takeSeen lists them
    // in name order.
    explicit ButtonSignals(CommandBarButton* b)
        : spies_{
              {"Caption", std::make_shared<QSignalSpy>(b, &CommandBarButton::CaptionChanged)},
              {"TooltipText",
               std::make_shared<QSignalSpy>(b, &CommandBarButton::TooltipTextChanged)},
              {"Face", std::make_shared<QSignalSpy>(b, &CommandBarButton::FaceChanged)},
              {"Style", std::make_shared<QSignalSpy>(b, &CommandBarButton::StyleChanged)},
              {"BeginGroup", std::make_shared<QSignalSpy>(b, &CommandBarButton::BeginGroupChanged)},
              {"Visible", std::make_shared<QSignalSpy>(b, &CommandBarButton::VisibleChanged)},
              {"Enabled", std::make_shared<QSignalSpy>(b, &CommandBarButton::EnabledChanged)},
              {"Click", std::make_shared<QSignalSpy>(b, &CommandBarButton::Click)}} {}

    // "Caption=1" style summary of the signals seen since the last call.
    std::string takeSeen() {
        std::string seen;
        for (auto& [name, spy] : spies_) {
            // Signals that were not emitted are left out, so a set that changes nothing yields an
            // empty string.
            if (spy->isEmpty()) continue;
            if (!seen.empty()) seen += ' ';
            seen += name + '=' + std::to_string(spy->count());
            // Keeps the arguments of the last emission of the last spy that fired. Each case fires
            // at most one kind of signal, so these are that signal's arguments.
            lastArgs_ = spy->takeLast();
            // Cleared so that the next case counts only its own emissions.
            spy->clear();
        }
        return seen;
    }
    QList<QVariant> lastArgs() const { return lastArgs_; }

private:
    std::map<std::string, std::shared_ptr<QSignalSpy>> spies_;
    QList<QVariant> lastArgs_;
};

// The cases run in order on one button, so each "same" case repeats the value the case before it
// set and must emit nothing.
TEST(CommandBarButtonTest, EachRealChangeEmitsItsOneSignalAndRepeatsEmitNone) {
    PictureServices services;
    CommandBars bars(&services);
    auto bar = bars.Add(QStringLiteral("Pelorin"));
    auto button = bar->Controls()->Add();
    ButtonSignals seen(button.get());
    const QImage blue = filled(Qt::blue);

    struct Case {
        const char* what;
        std::function<void(CommandBarButton&)> set;
        std::string expected;  // the signal seen, with its count
        QVariant argument;     // its argument, when it has one
    };
    const std::vector<Case> cases = {
        {"caption", [](auto& b) { b.setCaption(QStringLiteral("새메일 감시중지")); }, "Caption=1",
         QStringLiteral("새메일 감시중지")},
        {"same caption", [](auto& b) { b.setCaption(QStringLiteral("새메일 감시중지")); }, "", {}},
        {"other caption", [](auto& b) { b.setCaption(QStringLiteral("새메일 감시시작")); },
         "Caption=1", QStringLiteral("새메일 감시시작")},
        {"tooltip", [](auto& b) { b.setTooltipText(QStringLiteral("도움말")); }, "TooltipText=1",
         QStringLiteral("도움말")},
        {"same tooltip", [](auto& b) { b.setTooltipText(QStringLiteral("도움말")); }, "", {}},
        {"style", [](auto& b) { b.setStyle(msoButtonIconAndCaption); }, "Style=1",
         int(msoButtonIconAndCaption)},
        {"same style", [](auto& b) { b.setStyle(msoButtonIconAndCaption); }, "", {}},
        {"group line", [](auto& b) { b.setBeginGroup(true); }, "BeginGroup=1", true},
        {"same group line", [](auto& b) { b.setBeginGroup(true); }, "", {}},
        {"hidden", [](auto& b) { b.setVisible(false); }, "Visible=1", false},
        {"still hidden", [](auto& b) { b.setVisible(false); }, "", {}},
        {"shown", [](auto& b) { b.setVisible(true); }, "Visible=1", true},
        {"disabled", [](auto& b) { b.setEnabled(false); }, "Enabled=1", false},
        {"still disabled", [](auto& b) { b.setEnabled(false); }, "", {}},
        {"enabled", [](auto& b) { b.setEnabled(true); }, "Enabled=1", true},
        {"tag is not shown", [](auto& b) { b.setTag(QStringLiteral("cmdStop")); }, "", {}},
        {"face id", [](auto& b) { b.setFaceId(59); }, "Face=1", {}},
        {"same face id", [](auto& b) { b.setFaceId(59); }, "", {}},
        {"pasted picture",
         [&](auto& b) {
             // blue is kept so that the next case can paste a separately made image with equal
             // pixels.
             services.picture = blue;
             b.PasteFace();
         },
         "Face=1",
         {}},
        {"same picture again",
         [&](auto& b) {
             // This is a new image object with the same pixels, and no Face signal is expected, so
             // an equal picture counts as no change.
             services.picture = filled(Qt::blue);
             b.PasteFace();
         },
         "",
         {}},
        {"other picture",
         [&](auto& b) {
             // Different pixels make a new face, so Face fires once.
             services.picture = filled(Qt::red);
             b.PasteFace();
         },
         "Face=1",
         {}},
        // The same FaceId still drops the pasted picture: the face changes.
        {"face id over picture", [](auto& b) { b.setFaceId(59); }, "Face=1", {}},
    };
    for (const Case& c : cases) {
        c.set(*button);
        EXPECT_EQ(seen.takeSeen(), c.expected) << c.what;
        // Cases without an argument check only the signal's name and count.
        if (c.argument.isValid()) {
            // A checked signal carries exactly one argument, the new value.
            ASSERT_EQ(seen.lastArgs().size(), 1) << c.what;
            EXPECT_EQ(seen.lastArgs().front(), c.argument) << c.what;
        }
    }
    // The second caption is the one that remains, and the final setFaceId has dropped the pasted
    // picture.
    EXPECT_EQ(button->Caption(), QStringLiteral("새메일 감시시작"));
    EXPECT_FALSE(button->face().isValid());
}

TEST(CommandBarTest, BarsAndControlsAnnounceAddingShowingAndDeleting) {
    CommandBars bars(nullptr);
    QSignalSpy barAdded(&bars, &CommandBars::BarAdded);
    QSignalSpy barDeleted(&bars, &CommandBars::BarDeleted);

    auto bar = bars.Add(QStringLiteral("Pelorin"));
    ASSERT_EQ(barAdded.count(), 1);
    // BarAdded carries the new bar itself as its one argument.
    EXPECT_EQ(barAdded.takeFirst().front().value<std::shared_ptr<CommandBar>>(), bar);

    QSignalSpy shown(bar.get(), &CommandBar::VisibleChanged);
    QSignalSpy enabled(bar.get(), &CommandBar::EnabledChanged);
    QSignalSpy added(bar.get(), &CommandBar::ControlAdded);
    QSignalSpy deleted(bar.get(), &CommandBar::ControlDeleted);
    bar->setVisible(true);
    bar->setVisible(true);
    bar->setEnabled(true);  // already enabled
    bar->setEnabled(false);
    // Repeating a value, or setting the enabled state the bar already has, emits nothing: two
    // calls each, one signal each.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(enabled.count(), 1);

    // Added at the end, then before the first: the index is where it went.
    auto last = bar->Controls()->Add();
    // A fourth argument of 1 puts the new control first, before the one already there.
    auto first = bar->Controls()->Add(msoControlButton, 1, {}, 1);
    auto end = bar->Controls()->Add(msoControlButton, 1, {}, 9);  // past the end: appended
    ASSERT_EQ(added.count(), 3);
    // ControlAdded carries the control and its 1-based place: the appended first control is at 1,
    // the one put before it is also at 1, and the one past the end is at 3.
    EXPECT_EQ(added[0][1].toInt(), 1);
    EXPECT_EQ(added[1][0].value<std::shared_ptr<CommandBarButton>>(), first);
    EXPECT_EQ(added[1][1].toInt(), 1);
    EXPECT_EQ(added[2][1].toInt(), 3);
    // The first control added has been pushed to place 2.
    EXPECT_EQ(bar->Controls()->Item(2), last);

    // When a control is announced deleted, the bar no longer holds it.
    int countSeenAtDelete = -1;
    // The count is read inside the slot, so it shows the bar's state at the moment the signal
    // fires.
    QObject::connect(bar.get(), &CommandBar::ControlDeleted,
                     [&] { countSeenAtDelete = bar->Controls()->Count(); });
    last->Delete();
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.takeFirst().front().value<std::shared_ptr<CommandBarButton>>(), last);
    // Three controls less the deleted one leaves 2.
    EXPECT_EQ(countSeenAtDelete, 2);

    // Deleting the bar deletes its controls first, each announced once.
    bar->Delete();
    // takeFirst emptied the spy, so these 2 are the bar's two remaining controls.
    EXPECT_EQ(deleted.count(), 2);
    ASSERT_EQ(barDeleted.count(), 1);
    EXPECT_EQ(barDeleted.takeFirst().front().value<std::shared_ptr<CommandBar>>(), bar);
    EXPECT_EQ(bars.Count(), 0);
    // end belonged to the deleted bar. It reports itself deleted even though the test still holds
    // it.
    EXPECT_TRUE(end->isDeleted());

    // Closing the window drops temporary bars with a signal, keeps the others.
    auto kept = bars.Add(QStringLiteral("Kept"));
    // The fourth argument, true, makes this bar temporary.
    auto temporary = bars.Add(QStringLiteral("Temporary"), msoBarTop, false, true);
    QSignalSpy keptDeleted(kept.get(), &CommandBar::ControlDeleted);
    // A temporary control on a kept bar is dropped as well; the kept bar's other control stays.
    kept->Controls()->Add(msoControlButton, 1, {}, 0, /*temporary=*/true);
    kept->Controls()->Add();
    bars.discardTemporary();
    // barDeleted was emptied above, so this one signal is for the temporary bar alone.
    ASSERT_EQ(barDeleted.count(), 1);
    EXPECT_EQ(barDeleted.takeFirst().front().value<std::shared_ptr<CommandBar>>(), temporary);
    EXPECT_EQ(keptDeleted.count(), 1);
    EXPECT_EQ(kept->Controls()->Count(), 1);
}

}  // namespace
