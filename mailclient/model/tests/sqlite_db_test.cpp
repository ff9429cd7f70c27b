// The database layer keeps prepared statements: a borrowed statement must
// behave like a freshly prepared one whatever its previous user left behind.
#include "mailclient/model/store/sqlite_db.h"
#include "test_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mailclient::store;
using mailclient::testing::TempDir;

namespace {

const char* const kByParent = "SELECT name FROM nodes WHERE parent=? ORDER BY name";

class SqliteDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec(
            "CREATE TABLE nodes(name TEXT, parent TEXT);"
            "INSERT INTO nodes VALUES('a', ''), ('b', ''), ('a1', 'a'), ('a2', 'a'), ('b1', 'b');");
    }
    std::vector<std::string> children(const std::string& parent) {
        Statement q(db, kByParent);
        q.bind(1, parent);
        std::vector<std::string> out;
        while (q.step()) out.push_back(q.text(0));
        return out;
    }
    TempDir temp;
    SqliteDb db{temp.path() / "test.db"};
};

TEST_F(SqliteDbTest, SameQueryNestedInsideItselfWalksBothResults) {
    std::vector<std::string> walked;
    Statement top(db, kByParent);
    top.bind(1, std::string());
    while (top.step()) {
        walked.push_back(top.text(0));
        for (const std::string& c : children(top.text(0))) walked.push_back(c);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "a1", "a2", "b", "b1"}));
    // Both copies went back to the cache and still answer correctly.
    EXPECT_EQ(children("a"), (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(SqliteDbTest, NextUserSeesNeitherOldBindingsNorAHalfReadResult) {
    {
        Statement q(db, kByParent);
        q.bind(1, std::string("a"));
        ASSERT_TRUE(q.step());  // left after the first row
    }
    {
        Statement q(db, kByParent);  // nothing bound: parent=NULL matches no row
        EXPECT_FALSE(q.step());
    }
    EXPECT_EQ(children("a"), (std::vector<std::string>{"a1", "a2"}));
    // A statement given back mid-result holds no read of the database: another
    // connection can write and this one sees the write.
    SqliteDb other(temp.path() / "test.db");
    other.exec("INSERT INTO nodes VALUES('a3', 'a')");
    EXPECT_EQ(children("a"), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(SqliteDbTest, FailingStatementReportsAndLeavesTheCacheUsable) {
    EXPECT_ANY_THROW(Statement(db, "SELECT nothing FROM missing_table"));
    db.exec("CREATE TABLE later(x INTEGER)");
    Statement insert(db, "INSERT INTO later VALUES(?)");
    insert.bind(1, int64_t(7)).run();
    Statement read(db, "SELECT x FROM later");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.integer(0), 7);
}

TEST_F(SqliteDbTest, InnerTransactionsJoinTheOuterCommitOrUndoOnlyThemselves) {
    SqliteDb other(temp.path() / "test.db");
    auto seenByOther = [&] {
        Statement q(other, "SELECT group_concat(name, ' ') FROM nodes WHERE parent='x'");
        q.step();
        return q.text(0);
    };
    auto add = [&](const char* name) {
        Statement insert(db, "INSERT INTO nodes VALUES(?, 'x')");
        insert.bind(1, std::string(name)).run();
    };
    {
        Transaction outer(db);
        add("kept");
        {
            Transaction inner(db);
            add("committed-inner");
            inner.commit();
        }
        {
            Transaction inner(db);
            add("undone-inner");
            // left without commit: only this one's row goes
        }
        EXPECT_EQ(seenByOther(), "");  // nothing visible before the outer commit
        outer.commit();
    }
    EXPECT_EQ(seenByOther(), "kept committed-inner");
    {
        Transaction outer(db);
        {
            Transaction inner(db);
            add("gone-with-outer");
            inner.commit();
        }
    }
    EXPECT_EQ(seenByOther(), "kept committed-inner");
    // The connection is out of every transaction: a new outer one starts.
    Transaction again(db);
    add("later");
    again.commit();
    EXPECT_EQ(seenByOther(), "kept committed-inner later");
}

}  // namespace
