// What the list-procedure tests share: a widget application for the views,
// the user's address and rule lists in a temporary folder, published where
// the procedures find them, and a scripted answerer that fails the test on a
// box it was not told about.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/lists/list_view_rows.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/test_application.h"

#include <ostream>

// Texts in failure messages as text, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace lists::testing {

class ListProcedureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::TestApplication(); }
    void SetUp() override {
        emails.InitPelorinEmail(dir.filePath("email.dat"));
        rules.InitPelorinFilter(dir.filePath("filter.dat"));
        engine::UserEmailList = &emails;
        engine::UserFilterList = &rules;
        view.setColumnCount(4);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    void TearDown() override {
        engine::UserEmailList = nullptr;
        engine::UserFilterList = nullptr;
        EXPECT_EQ(boxes.failures().join("\n").toStdString(), "");
    }

    // Row texts of a view, top to bottom, each with its Tag.
    static std::vector<std::pair<QString, int>> rowsOf(QTreeWidget& list) {
        std::vector<std::pair<QString, int>> rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            rows.emplace_back(list.topLevelItem(i)->text(0), RowTag(list.topLevelItem(i)));
        return rows;
    }

    QTemporaryDir dir;
    PelorinEmail emails;
    PelorinFilter rules;
    QTreeWidget view;
    gui::ScriptedMessageBoxes boxes;
};

}  // namespace lists::testing
