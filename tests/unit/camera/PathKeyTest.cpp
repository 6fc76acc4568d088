// The key list: one empty head that the first append fills, the cursor's advance and its end, and keys that
// start with every field zero.
#include "camera/PathKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);
const D3DXVECTOR3 kView(0.0f, 0.0f, 1.0f);

// The list makes its head node before any key exists, so emptiness shows in count 0 and empty 1,
// not in a null head. The saved head pointer proves that the first append writes into that node
// instead of linking a second one.
TEST(PathKeyList, FirstAppendFillsTheHeadThenKeysFollowTheTail) {
    PathKeyList list;
    PathKey* head = list.head;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(list.cursor, head);
    EXPECT_EQ(list.tail, head);
    EXPECT_EQ(list.previous, head);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.empty, 1);

    ASSERT_EQ(list.Append(6, D3DXVECTOR3(1, 2, 3), kUp, kView, 0.5f), S_OK);
    EXPECT_EQ(list.head, head);
    EXPECT_EQ(list.tail, head);
    EXPECT_EQ(list.cursor, head);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.empty, 0);
    EXPECT_EQ(head->cell, 6);
    EXPECT_EQ(head->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(head->time, 0.5f);

    ASSERT_EQ(list.Append(15, D3DXVECTOR3(4, 5, 6), kUp, kView, 1.0f), S_OK);
    ASSERT_EQ(list.Append(2, D3DXVECTOR3(7, 8, 9), kUp, kView, 1.5f), S_OK);
    EXPECT_EQ(list.count, 3);
    // Appending drags the cursor along to the new tail, so a walk from the first key needs a
    // Rewind first, as the next test does.
    EXPECT_EQ(list.cursor, list.tail);
    EXPECT_EQ(head->next->cell, 15);
    EXPECT_EQ(head->next->next, list.tail);
    EXPECT_EQ(list.tail->next, nullptr);
    EXPECT_EQ(list.tail->view, kView);
}

TEST(PathKeyList, AdvanceStopsAtTheTail) {
    PathKeyList list;
    for (int i = 0; i < 3; ++i) list.Append(6, D3DXVECTOR3(float(i), 0, 0), kUp, kView, float(i));
    list.Rewind();
    EXPECT_EQ(list.Advance(), S_OK);
    EXPECT_EQ(list.previous, list.head);
    EXPECT_EQ(list.cursor, list.head->next);
    EXPECT_EQ(list.Advance(), S_OK);
    EXPECT_EQ(list.cursor, list.tail);
    // Kept to show that an Advance at the tail fails without moving either pointer: previous stays
    // one key behind the cursor.
    PathKey* previous = list.previous;
    EXPECT_EQ(list.Advance(), E_FAIL);
    EXPECT_EQ(list.cursor, list.tail);
    EXPECT_EQ(list.previous, previous);
}

TEST(PathKey, StartsWithEveryFieldZeroAndCopiesWithoutItsLink) {
    alignas(PathKey) unsigned char storage[sizeof(PathKey)];
    // The 0xAB fill makes sure that the zeros read below were written by the constructor and were
    // not there by chance.
    std::memset(storage, 0xAB, sizeof(storage));
    PathKey* key = new (storage) PathKey;
    EXPECT_EQ(key->time, 0.0f);
    EXPECT_EQ(key->cell, 0);
    EXPECT_EQ(key->position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(key->up, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(key->view, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(key->next, nullptr);

    PathKeyList list;
    list.Append(6, D3DXVECTOR3(1, 2, 3), kUp, kView, 0.0f);
    // The second key gives the head a non-null next; without it a copied link would go unnoticed.
    list.Append(7, D3DXVECTOR3(4, 5, 6), kUp, kView, 1.0f);
    *key = *list.head;
    EXPECT_EQ(key->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(key->next, nullptr);
    // Placement new in a local array has no matching delete, so the destructor is called by hand.
    key->~PathKey();
}

}  // namespace
