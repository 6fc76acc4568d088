// The cursor lists: the one empty node, cursor movement, removal and deletion, and the walk that deletes
// items as it goes.
#include "base/CursorList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An item that records its deletion.
class Tracked {
public:
    Tracked(int id, std::vector<int>* deleted) : id(id), deleted(deleted) {}
    // The id goes into a vector outside the item, so the order of deletions can be compared once
    // the items are gone.
    virtual ~Tracked() { deleted->push_back(id); }
    int id;
    std::vector<int>* deleted;
};

// Follows the next links instead of reading count, because the two differ in an empty list: it has
// one node and a count of 0.
int NodeCount(const CursorChain& list) {
    int n = 0;
    for (CursorListNode* node = list.head; node; node = node->next) ++n;
    return n;
}

// The ids in list order, walking as the callers do: from the head, bounded by the count.
template <class List>
std::vector<int> Ids(List& list) {
    std::vector<int> ids;
    // Cursor and previous are rewound as a pair, which is also how RemoveCurrent leaves them at
    // the head.
    list.cursor = list.previous = list.head;
    // The count has to end the walk, as CurrentThenAdvance repeats the last item at the tail and
    // does not return null there. Items must not be null, since the id is read from each one.
    for (int i = 0; i < list.count; ++i) ids.push_back(static_cast<Tracked*>(list.CurrentThenAdvance())->id);
    return ids;
}

// The form shared by new, cleared and emptied lists: a single node without an item, with head,
// cursor, tail and previous all pointing at it.
void ExpectEmpty(const CursorChain& list) {
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.empty, 1);
    // A failed ASSERT leaves this helper before head is dereferenced, but the calling test carries
    // on.
    ASSERT_NE(list.head, nullptr);
    EXPECT_EQ(NodeCount(list), 1);
    EXPECT_EQ(list.head->item, nullptr);
    EXPECT_EQ(list.cursor, list.head);
    EXPECT_EQ(list.tail, list.head);
    EXPECT_EQ(list.previous, list.head);
}

// Owns the items that the lists merely link to and collects the ids of deleted ones. An item that
// a list is going to delete must be made with plain new and not with Make, or it would be deleted
// twice.
class CursorListTest : public ::testing::Test {
protected:
    Tracked* Make(int id) {
        items.push_back(std::make_unique<Tracked>(id, &deleted));
        return items.back().get();
    }
    // Items the list deleted must not be deleted again by the fixture.
    void Forget(int id) {
        for (auto& item : items)
            if (item && item->id == id) item.release();
    }
    // Declared before items and so destroyed after it: the destructors of the remaining items
    // still push their ids into this vector.
    std::vector<int> deleted;
    std::vector<std::unique_ptr<Tracked>> items;
};

TEST_F(CursorListTest, AppendFillsTheEmptyNodeFirst) {
    CursorList list;
    ExpectEmpty(list);
    list.Append(Make(1));
    EXPECT_EQ(NodeCount(list), 1);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.empty, 0);
    list.Append(Make(2));
    EXPECT_EQ(NodeCount(list), 2);
    EXPECT_EQ(list.cursor, list.head) << "appending does not move the cursor";
    EXPECT_EQ(static_cast<Tracked*>(list.tail->item)->id, 2);
}

TEST_F(CursorListTest, RemovingTheOnlyItemLeavesOneEmptyNodeToRefill) {
    CursorList list;
    Tracked* a = Make(1);
    list.Append(a);
    EXPECT_TRUE(list.Remove(a));
    ExpectEmpty(list);
    list.Append(Make(2));
    EXPECT_EQ(NodeCount(list), 1);
    EXPECT_EQ(Ids(list), std::vector<int>({2}));

    list.cursor = list.previous = list.head;
    list.RemoveCurrent();
    ExpectEmpty(list);
    EXPECT_TRUE(deleted.empty()) << "removal never deletes an item";
}

TEST_F(CursorListTest, RemovingTheTailMakesItsPredecessorTheTail) {
    CursorList list;
    Tracked* c = Make(3);
    list.Append(Make(1));
    list.Append(Make(2));
    list.Append(c);
    EXPECT_TRUE(list.Remove(c));
    EXPECT_EQ(static_cast<Tracked*>(list.tail->item)->id, 2);
    EXPECT_EQ(list.tail->next, nullptr);
    // This append shows that the tail really moved back. Had it stayed on the unlinked node, 4
    // would hang behind that node and the walk from the head would miss it.
    list.Append(Make(4));
    EXPECT_EQ(Ids(list), std::vector<int>({1, 2, 4}));
}

TEST_F(CursorListTest, RemoveResetsTheCursorOrChangesNothing) {
    CursorList list;
    // Both lists link the same three items through nodes of their own, so taking 1 out of one list
    // and 2 out of the other leaves {2, 3} and {1, 3}.
    PtrList plain;
    Tracked* stranger = Make(9);
    for (int id : {1, 2, 3}) {
        Tracked* t = Make(id);
        list.Append(t);
        plain.Append(t);
    }
    // Moves the cursor off the head, so that a failed Remove which reset it would be noticed.
    list.Advance();
    CursorListNode* cursor = list.cursor;
    EXPECT_FALSE(list.Remove(stranger));
    EXPECT_EQ(list.cursor, cursor);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(plain.Remove(stranger), 0);
    EXPECT_EQ(plain.count, 3);

    EXPECT_TRUE(list.Remove(list.head->item));
    EXPECT_EQ(list.cursor, list.head);
    EXPECT_EQ(list.previous, list.head);
    EXPECT_EQ(Ids(list), std::vector<int>({2, 3}));
    EXPECT_EQ(plain.Remove(plain.head->next->item), 1);
    EXPECT_EQ(Ids(plain), std::vector<int>({1, 3}));
}

TEST_F(CursorListTest, RemoveCurrentInTheMiddleLeavesTheCursorBehindTheGap) {
    CursorList list;
    for (int id : {1, 2, 3}) list.Append(Make(id));
    list.Advance();  // on 2
    // The cursor falls back from 2 to 1. The Advance that follows then lands on 3, the item after
    // the gap, without skipping it.
    CursorListNode* node = list.RemoveCurrent();
    EXPECT_EQ(node, list.cursor);
    EXPECT_EQ(static_cast<Tracked*>(list.Current())->id, 1);
    list.Advance();
    EXPECT_EQ(static_cast<Tracked*>(list.Current())->id, 3);
}

TEST_F(CursorListTest, RemoveCurrentAtTheHeadPutsTheCursorOnTheNewHead) {
    CursorList list;
    for (int id : {1, 2, 3}) list.Append(Make(id));
    // The head has no predecessor to fall back on, so the cursor moves forward to 2. Calling
    // Advance next would pass over 2, unlike after a removal in the middle.
    list.RemoveCurrent();
    EXPECT_EQ(list.cursor, list.head);
    EXPECT_EQ(list.previous, list.head);
    EXPECT_EQ(static_cast<Tracked*>(list.Current())->id, 2);
    EXPECT_EQ(list.count, 2);
}

TEST_F(CursorListTest, RemovingOrDeletingInAnEmptyListDoesNothing) {
    CursorList list;
    EXPECT_EQ(list.RemoveCurrent(), list.head);
    list.DeleteCurrent();
    // The empty node holds a null item, which a plain search for null would match. The list must
    // still answer false and keep its node.
    EXPECT_FALSE(list.Remove(nullptr));
    ExpectEmpty(list);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.CurrentThenAdvance(), nullptr);
}

TEST_F(CursorListTest, CurrentThenAdvanceRepeatsTheLastItemAtTheTail) {
    CursorList list;
    for (int id : {1, 2, 3}) list.Append(Make(id));
    std::vector<int> seen;
    // Takes one step more than there are items. The cursor stays on the tail, so the fourth call
    // gives 3 again.
    for (int i = 0; i < list.count + 1; ++i) seen.push_back(static_cast<Tracked*>(list.CurrentThenAdvance())->id);
    EXPECT_EQ(seen, std::vector<int>({1, 2, 3, 3}));
}

// The walk the callers use to delete some items: one step per item, deleting it or advancing past it.
TEST_F(CursorListTest, DeletingWhileWalkingVisitsEveryItem) {
    struct Case {
        const char* name;
        std::vector<bool> doomed;  // per item 1..5
    };
    const Case cases[] = {
        {"none", {0, 0, 0, 0, 0}},      {"all", {1, 1, 1, 1, 1}},         {"head only", {1, 0, 0, 0, 0}},
        {"two at the head", {1, 1, 0, 0, 0}}, {"alternate", {1, 0, 1, 0, 1}}, {"middle run", {0, 1, 1, 1, 0}},
        {"tail only", {0, 0, 0, 0, 1}}, {"all but the last", {1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deleted.clear();
        CursorList list;
        std::vector<int> expectKept, expectDeleted;
        for (int id = 1; id <= 5; ++id) {
            // Made with plain new because the list deletes the doomed items during the walk and
            // the survivors at the end of the case.
            list.Append(new Tracked(id, &deleted));
            (c.doomed[id - 1] ? expectDeleted : expectKept).push_back(id);
        }
        list.cursor = list.previous = list.head;
        // Taken before the walk, because each deletion lowers list.count and a loop bound to the
        // live value would end early.
        const int n = list.count;
        std::vector<int> visited;
        for (int i = 0; i < n; ++i) {
            Tracked* item = static_cast<Tracked*>(list.Current());
            visited.push_back(item->id);
            // One or the other, not both: DeleteCurrent already leaves the cursor on the next
            // item. In the alternate case, deleting 1 puts it on 2, Advance goes to 3, and
            // deleting 3 puts it on 4. RemoveCurrent would have left it on 2 there.
            if (c.doomed[item->id - 1]) list.DeleteCurrent();
            else list.Advance();
        }
        EXPECT_EQ(visited, std::vector<int>({1, 2, 3, 4, 5}));
        EXPECT_EQ(deleted, expectDeleted);
        EXPECT_EQ(list.count, static_cast<int>(expectKept.size()));
        if (expectKept.empty()) {
            ExpectEmpty(list);
        } else {
            EXPECT_EQ(Ids(list), expectKept);
            EXPECT_EQ(NodeCount(list), list.count);
            EXPECT_EQ(static_cast<Tracked*>(list.tail->item)->id, expectKept.back());
        }
        // The survivors belong to the test.
        list.cursor = list.previous = list.head;
        while (list.count > 0) list.DeleteCurrent();
    }
}

TEST_F(CursorListTest, DeletingTheCurrentItemDeletesItOnce) {
    CursorList list;
    list.Append(new Tracked(1, &deleted));
    // A null item takes a node and counts like any other, so the list holds three and its deletion
    // brings the count to 2.
    list.Append(static_cast<Tracked*>(nullptr));
    list.Append(new Tracked(3, &deleted));
    list.Advance();
    list.DeleteCurrent();  // the null item: nothing to delete
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(static_cast<Tracked*>(list.Current())->id, 3);
    // 3 is the tail with nothing after it, so its deletion moves the cursor back to 1. The second
    // call deletes that one, hence the order 3, 1.
    list.DeleteCurrent();
    list.DeleteCurrent();
    EXPECT_EQ(deleted, std::vector<int>({3, 1}));
    ExpectEmpty(list);
}

TEST_F(CursorListTest, ClearAndDestructionFreeNodesButNotItems) {
    auto list = std::make_unique<SceneEntityList>();
    for (int id : {1, 2, 3}) list->Append(Make(id));
    list->Clear();
    ExpectEmpty(*list);
    list->Append(Make(4));
    std::unique_ptr<CursorList> base(list.release());  // deleted through the base class
    base.reset();
    ImportedMeshList imported;
    imported.Append(Make(5));
    EXPECT_TRUE(deleted.empty());
}

TEST_F(CursorListTest, PtrListRemoveAndDeleteDeletesTheUnlinkedItem) {
    PtrList list;
    // RemoveAndDelete destroys these two, so the fixture must not own them.
    Tracked* a = new Tracked(1, &deleted);
    Tracked* b = new Tracked(2, &deleted);
    list.Append(a);
    list.Append(b);
    EXPECT_EQ(list.RemoveAndDelete(b), 1);
    EXPECT_EQ(deleted, std::vector<int>({2}));
    EXPECT_EQ(list.RemoveAndDelete(b), 0) << "gone already";
    EXPECT_EQ(list.RemoveAndDelete(a), 1) << "the only item: the head's item is deleted and cleared";
    EXPECT_EQ(deleted, std::vector<int>({2, 1}));
    ExpectEmpty(list);
}

TEST_F(CursorListTest, PtrListDeleteAllLeavesNoNodesUntilReset) {
    PtrList list;
    for (int id : {1, 2, 3}) list.Append(new Tracked(id, &deleted));
    list.Append(static_cast<Tracked*>(nullptr));
    // Unlike Clear, which keeps one empty node, this leaves head, cursor and tail null. The null
    // item adds nothing to the record of deletions.
    list.DeleteAll();
    EXPECT_EQ(deleted, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.cursor, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.Remove(nullptr), 0);
    // Brings back the single empty node after DeleteAll has left none.
    list.Reset();
    ExpectEmpty(list);
    list.DeleteAll();
    list.Append(Make(7));  // appending after DeleteAll starts the list again
    EXPECT_EQ(Ids(list), std::vector<int>({7}));
    // Item 7 belongs to the fixture, so the list lets go of it through Reset; DeleteAll would
    // delete it a first time and the fixture a second.
    list.Reset();
}

}  // namespace
