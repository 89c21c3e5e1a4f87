#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>

#include "tests/store/store_fixture.h"

namespace {

constexpr int kAvl = 40;

class TreesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        create_model(6);
        int ierr = 0;
        dorvel::AVLTYP(kAvl, 2, ierr);
        ASSERT_EQ(ierr, 0);
        dorvel::NEWAVL(kAvl, root_, ierr);
        ASSERT_EQ(ierr, 0);
    }

    int node(std::vector<std::int32_t> key, int data = 0)
    {
        int made = -1, ierr = 0;
        dorvel::AVLNEW(kAvl, key, static_cast<int>(key.size()), data, made, ierr);
        EXPECT_EQ(ierr, 0);
        return made;
    }

    int insert(std::vector<std::int32_t> key)
    {
        const int made = node(std::move(key));
        int ierr = 0;
        dorvel::AVLINI(kAvl, made, root_, ierr);
        EXPECT_EQ(ierr, 0);
        return made;
    }

    // A node's words from parent to key length.
    static std::vector<std::int32_t> words(int handle)
    {
        int index = 0, first = 0, length = 0;
        dorvel::AVLDAT(kAvl, handle, index, first, length);
        std::vector<std::int32_t> w(7);
        dorvel::GEI4AR(index, 0, length, w, 7);
        return w;
    }

    int top() const
    {
        int index = 0, length = 0;
        dorvel::BUFDAT(kAvl, root_, index, length);
        return dorvel::pool_word(index);
    }

    std::vector<std::vector<std::int32_t>> in_order() const
    {
        std::vector<std::vector<std::int32_t>> keys;
        int at = -1;
        for (dorvel::AVLFST(kAvl, at, root_); at != -1; dorvel::AVLNXT(kAvl, at, at)) {
            std::vector<std::int32_t> key(8);
            int length = 8;
            dorvel::AVLKEY(kAvl, at, key, length);
            key.resize(static_cast<std::size_t>(length));
            keys.push_back(key);
        }
        return keys;
    }

    void check_file()
    {
        dorvel::SAVFIL();
        const auto found = problems();
        EXPECT_TRUE(found.empty()) << found.front();
    }

    int root_ = -1;
};

TEST_F(TreesTest, RotationsLeaveTheMiddleKeyAtTheRoot)
{
    struct Case {
        std::vector<int> keys;
    };
    const Case cases[] = {{{1, 2, 3}}, {{3, 1, 2}}, {{3, 2, 1}}, {{1, 3, 2}}};
    for (const Case& c : cases) {
        int ierr = 0;
        dorvel::NEWAVL(kAvl, root_, ierr);
        std::map<int, int> made;
        for (int k : c.keys)
            made[k] = insert({k});
        const int middle = made[2];
        EXPECT_EQ(top(), middle);
        // parent, side, left, right, left height, right height, key length
        EXPECT_EQ(words(middle), (std::vector<std::int32_t>{-1, 0, made[1], made[3], 1, 1, 1}));
        EXPECT_EQ(words(made[1]), (std::vector<std::int32_t>{middle, -1, -1, -1, 0, 0, 1}));
        EXPECT_EQ(words(made[3]), (std::vector<std::int32_t>{middle, 1, -1, -1, 0, 0, 1}));
    }
    check_file();
}

TEST_F(TreesTest, DuplicateKeysAreRefusedAndShortKeysComeFirst)
{
    insert({1, 2, 0});
    insert({1, 2});
    const int twin = node({1, 2});
    int ierr = 0;
    dorvel::AVLINI(kAvl, twin, root_, ierr);
    EXPECT_EQ(ierr, dorvel::kDuplicateKey);
    EXPECT_EQ(words(twin), (std::vector<std::int32_t>{-1, 0, -1, -1, 0, 0, 2}));
    EXPECT_EQ(in_order(), (std::vector<std::vector<std::int32_t>>{{1, 2}, {1, 2, 0}}));
    int last = 0, found = 0;
    const std::vector<std::int32_t> missing{1, 3};
    dorvel::AVLFND(kAvl, missing, 2, last, found, root_);
    EXPECT_EQ(found, -1);
    EXPECT_NE(last, -1);
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kAvl, twin, index, first, length);
    EXPECT_EQ(first, 10);
    std::vector<std::int32_t> small(1);
    int room = 1;
    EXPECT_TRUE(shows(stop_text([&] { dorvel::AVLKEY(kAvl, twin, small, room); }),
                      {"SYSTEM ERROR IN ROUTINE: AVLKEY", "TOO MANY KEYS IN NODE"}));
}

// A node's key length word damaged to a value near the largest integer
// stops a search at that node instead of reading a key past the node.
TEST_F(TreesTest, AKeyLengthNearTheLargestIntegerStopsTheSearch)
{
    insert({1});
    const int two = insert({2});
    insert({3});
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kAvl, two, index, first, length);
    dorvel::PUI4VA(index, 6, length, INT32_MAX - 1);
    const std::vector<std::int32_t> key{2};
    int last = 0, found = 0;
    EXPECT_TRUE(shows(stop_text([&] { dorvel::AVLFND(kAvl, key, 1, last, found, root_); }),
                      {"SYSTEM ERROR IN ROUTINE: AVLKEY"}));
}

TEST_F(TreesTest, NodesInATreeCannotBeDeleted)
{
    insert({1});
    int two = insert({2});
    insert({3});
    EXPECT_TRUE(shows(stop_text([&] { dorvel::AVLDEL(kAvl, two); }),
                      {"SYSTEM ERROR IN ROUTINE: AVLDEL", "AVL NODE IS PART OF TREE"}));
}

TEST_F(TreesTest, RemovingTheRootPutsItsSuccessorThere)
{
    const int one = insert({1});
    int two = insert({2});
    const int three = insert({3});
    dorvel::AVLREM(kAvl, two, root_);
    EXPECT_EQ(top(), three);
    EXPECT_EQ(words(three), (std::vector<std::int32_t>{-1, 0, one, -1, 1, 0, 1}));
    EXPECT_EQ(words(two), (std::vector<std::int32_t>{-1, 0, -1, -1, 0, 0, 1}));
    dorvel::AVLDEL(kAvl, two);
    EXPECT_EQ(two, -1);
    check_file();
    dorvel::DELAVL(kAvl, root_);
    EXPECT_EQ(root_, -1);
    int count = -1;
    dorvel::ANTDAT(kAvl, count);
    EXPECT_EQ(count, 0);
}

TEST_F(TreesTest, DamagedLinksStopInsteadOfCirclingForEver)
{
    const int one = insert({1});
    const int two = insert({2});
    const int three = insert({3});
    // Made before the first stop, which closes the file.
    int ierr = 0;
    dorvel::NEWTYP(50, 2, 1, 1, 0, 0, 0, 0, ierr);
    const int p = dorvel::NEWDAT(50, 3, ierr);
    int index = 0, length = 0;
    dorvel::BUFDAT(50, p, index, length);
    // A link word of a node pointed back at the node itself.
    const auto poke = [](int handle, int i, std::int32_t value) {
        int index = 0, first = 0, length = 0;
        dorvel::AVLDAT(kAvl, handle, index, first, length);
        dorvel::PUI4VA(index, i, length, value);
    };
    struct Case {
        const char* routine;
        int handle;
        int word;
        std::int32_t sound;
        std::function<void()> run;
    };
    int next = 0;
    const Case cases[] = {
        {"AVLFST", one, 2, -1, [&] { dorvel::AVLFST(kAvl, next, root_); }},
        {"AVLNXT", two, 0, -1,
         [&] {
             poke(two, 1, +1);
             dorvel::AVLNXT(kAvl, three, next);
         }},
        {"AVLREM", three, 2, -1, [&] { dorvel::AVLREM(kAvl, two, root_); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        poke(c.handle, c.word, c.handle);
        EXPECT_TRUE(shows(stop_text(c.run), {std::string("SYSTEM ERROR IN ROUTINE: ") + c.routine, "DORVEL ERROR"}));
        poke(c.handle, c.word, c.sound);
        poke(two, 1, 0);
    }

    // A walk in key order that would come round again: the largest node
    // made a left child, so that its step climbs back to the root. Each
    // single step stays short; the step that does not reach a larger key
    // stops.
    poke(three, 1, -1);
    const auto walk = [&] {
        int at = 0;
        dorvel::AVLFST(kAvl, at, root_);
        for (int steps = 0; at != -1 && steps < 10; ++steps)
            dorvel::AVLNXT(kAvl, at, at);
    };
    EXPECT_TRUE(shows(stop_text(walk), {"SYSTEM ERROR IN ROUTINE: AVLNXT", "DORVEL ERROR"}));
    poke(three, 1, +1);

    // Links that skip a node rather than come round: a child whose parent
    // link names another node, a node whose parent does not hold it. Each
    // step checks that the node it reaches links back.
    const Case skips[] = {
        {"AVLNXT", three, 0, two, [&] { dorvel::AVLNXT(kAvl, two, next); }},
        {"AVLNXT", one, 0, two, [&] { dorvel::AVLNXT(kAvl, one, next); }},
        {"AVLFST", two, 0, -1, [&] { dorvel::AVLFST(kAvl, next, root_); }},
    };
    for (const Case& c : skips) {
        SCOPED_TRACE(std::string(c.routine) + " past a skipping link");
        poke(c.handle, c.word, c.handle == one ? three : one);
        EXPECT_TRUE(shows(stop_text(c.run), {std::string("SYSTEM ERROR IN ROUTINE: ") + c.routine, "DORVEL ERROR"}));
        poke(c.handle, c.word, c.sound);
    }

    // An instance tree whose node names itself as its parent.
    const std::int32_t self[] = {p, -1, -1};
    dorvel::PUINAR(index, 0, length, self, 3);
    for (const char* routine : {"GPTSKP", "GPTPRE"}) {
        const auto run = [&] {
            std::string_view(routine) == "GPTSKP" ? dorvel::GPTSKP(50, 0, 1, 2, p) : dorvel::GPTPRE(50, 0, 1, 2, p);
        };
        EXPECT_TRUE(shows(stop_text(run), {std::string("SYSTEM ERROR IN ROUTINE: ") + routine,
                                           "DATA-TYPE     50: ERROR IN LIST OF DATA-INSTANCES."}));
    }
}

// A walk along links meets each live instance of its type once: the guard
// lets it reach as many as the type holds and stops the one after that,
// naming the type and the walking routine. Live counts damaged in the
// directory are held to what the type's records can hold, so the walk
// round a loop still ends.
TEST_F(TreesTest, AWalkReachesEachLiveInstanceOnceWhateverTheCountsSay)
{
    constexpr int kType = 50;
    int ierr = 0;
    dorvel::NEWTYP(kType, 2, 1, 1, 0, 0, 0, 0, ierr);
    for (int i = 0; i < 5; ++i)
        dorvel::NEWDAT(kType, 3, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(dorvel::walk_limit(kType), 5);
    EXPECT_EQ(dorvel::walk_limit(kType + 1), 0);  // a type the directory lacks
    const auto walk = [](int steps) {
        dorvel::WalkGuard guard(kType, "LOOPER");
        for (int i = 0; i < steps; ++i)
            guard.step();
    };
    walk(5);
    bool found = false;
    int entry = 0;
    dorvel::FNDTYP(kType, found, entry, ierr);
    ASSERT_TRUE(found);
    directory_word(entry + dorvel::kEntryCreated) = 0x7fffffff;
    const int records = directory_word(entry + dorvel::kEntryWords) - directory_word(entry + dorvel::kEntryListStart);
    ASSERT_GE(records, 1);
    EXPECT_EQ(dorvel::walk_limit(kType), std::int64_t{records} * dorvel::kWordsPerRecord);
    directory_word(entry + dorvel::kEntryCreated) = 5;
    EXPECT_TRUE(shows(stop_text([&] { walk(6); }),
                      {"SYSTEM ERROR IN ROUTINE: LOOPER", "DATA-TYPE     50: ERROR IN LIST OF DATA-INSTANCES."}));
}

// Keys mostly in ascending order, some below the largest, the largest and
// a middle key removed now and then: a tree built by consecutive inserts
// has the shape, word for word, of one whose every insert walked from the
// root (inserts into two trees by turns).
TEST_F(TreesTest, AscendingInsertsBuildTheTreeEachWalkWouldBuild)
{
    const auto build = [&](int root, int other_root, std::mt19937& random) {
        std::map<std::int32_t, int> made;
        for (int k = 1; k <= 400; ++k) {
            const auto put = [&](std::int32_t key) {
                if (other_root != -1) {
                    int ierr = 0;
                    const int spare = node({key});
                    dorvel::AVLINI(kAvl, spare, other_root, ierr);
                    ASSERT_EQ(ierr, 0);
                }
                const int handle = node({key});
                int ierr = 0;
                dorvel::AVLINI(kAvl, handle, root, ierr);
                ASSERT_EQ(ierr, 0);
                made[key] = handle;
            };
            put(k);
            if (k % 7 == 0)
                put(-k);  // below the largest
            if (k % 50 == 0 || k % 61 == 0) {
                auto removed = random() % 2 == 0 ? std::prev(made.end()) : made.find(k / 2);
                if (removed == made.end())
                    continue;
                int handle = removed->second;
                dorvel::AVLREM(kAvl, handle, root);
                dorvel::AVLDEL(kAvl, handle);
                made.erase(removed);
            }
        }
        return made.size();
    };
    // Each node in key order: its key, its parent's key, side and heights.
    const auto shape = [&](int root) {
        std::vector<std::vector<std::int32_t>> nodes;
        int at = -1;
        for (dorvel::AVLFST(kAvl, at, root); at != -1; dorvel::AVLNXT(kAvl, at, at)) {
            const auto w = words(at);
            std::int32_t parent_key = 0;
            if (w[0] != -1) {
                int index = 0, first = 0, length = 0;
                dorvel::AVLDAT(kAvl, w[0], index, first, length);
                dorvel::GEI4VA(index, 8, length, parent_key);
            }
            int index = 0, first = 0, length = 0;
            std::int32_t key = 0;
            dorvel::AVLDAT(kAvl, at, index, first, length);
            dorvel::GEI4VA(index, 8, length, key);
            nodes.push_back({key, parent_key, w[1], w[4], w[5]});
        }
        return nodes;
    };
    int walked = -1, spare = -1, ierr = 0;
    dorvel::NEWAVL(kAvl, walked, ierr);
    dorvel::NEWAVL(kAvl, spare, ierr);
    std::mt19937 first_random(81), second_random(81);
    const std::size_t kept = build(root_, -1, first_random);
    EXPECT_EQ(build(walked, spare, second_random), kept);
    const auto built = shape(root_);
    EXPECT_EQ(built.size(), kept);
    EXPECT_EQ(built, shape(walked));
    check_file();
}

// Two directories whose trees have the same type and the same pointers,
// filled by turns in ascending order: what one insertion found of its tree
// serves no insertion into the other's.
TEST_F(TreesTest, AscendingInsertsIntoTwoDirectoriesByTurnsKeepTheirTreesApart)
{
    int ierr = 0;
    const int other = dorvel::NEWDIR(kUnit, -1, 78, ierr);
    ASSERT_EQ(ierr, 0);
    make_current(other);
    dorvel::AVLTYP(kAvl, 2, ierr);
    int other_root = -1;
    dorvel::NEWAVL(kAvl, other_root, ierr);
    ASSERT_EQ(other_root, root_) << "the trees are to have the same pointers";
    std::vector<std::vector<std::int32_t>> keys, other_keys;
    for (int k = 1; k <= 300; ++k) {
        make_current(1);
        insert({k});
        keys.push_back({k});
        make_current(other);
        insert({1000 + 2 * k, k});
        other_keys.push_back({1000 + 2 * k, k});
    }
    EXPECT_EQ(in_order(), other_keys);
    make_current(1);
    EXPECT_EQ(in_order(), keys);
    check_file();
}

// The largest node given a right child behind the tree's back: the next
// insert walks from the root and meets the damage as a walk does.
TEST_F(TreesTest, AnInsertAboveTheLargestKeyStillMeetsADamagedLink)
{
    for (int k = 1; k <= 20; ++k)
        insert({k});
    const int largest = insert({21});
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kAvl, largest, index, first, length);
    dorvel::PUI4VA(index, 3, length, largest);
    const int next = node({22});
    int ierr = 0;
    EXPECT_TRUE(shows(stop_text([&] { dorvel::AVLINI(kAvl, next, root_, ierr); }),
                      {"SYSTEM ERROR IN ROUTINE: AVLFND", "DORVEL ERROR"}));
}

TEST_F(TreesTest, RandomInsertsAndRemovesMatchAnOrderedMap)
{
    const char* text = std::getenv("QUBRIX_TEST_ITERATIONS");
    const int steps = 10 * (text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 200);
    std::map<std::vector<std::int32_t>, int> reference;
    std::mt19937 random(1214);
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        std::vector<std::int32_t> key{static_cast<std::int32_t>(random() % 300) - 150};
        if (random() % 3 == 0)
            key.push_back(static_cast<std::int32_t>(random() % 5));
        const auto it = reference.find(key);
        if (it == reference.end()) {
            reference[key] = insert(key);
        } else if (random() % 2 == 0) {
            int removed = it->second;
            dorvel::AVLREM(kAvl, removed, root_);
            dorvel::AVLDEL(kAvl, removed);
            reference.erase(it);
        } else {
            int last = 0, found = 0;
            dorvel::AVLFND(kAvl, key, static_cast<int>(key.size()), last, found, root_);
            ASSERT_EQ(found, it->second);
        }
        if (step % 250 == 249) {
            std::vector<std::vector<std::int32_t>> expected;
            for (const auto& [k, handle] : reference)
                expected.push_back(k);
            ASSERT_EQ(in_order(), expected);
            dorvel::SAVFIL();
            const auto found = problems();
            ASSERT_TRUE(found.empty()) << found.front();
        }
    }
}

TEST_F(TreesTest, InstanceTreesAreWalkedInPreOrderAndDeletedInPostOrder)
{
    // Words 0 previous-or-parent, 1 first child, 2 next sibling.
    int ierr = 0;
    dorvel::NEWTYP(50, 2, 1, 1, 0, 0, 0, 0, ierr);
    const auto make = [&] {
        const int p = dorvel::NEWDAT(50, 3, ierr);
        int index = 0, length = 0;
        dorvel::BUFDAT(50, p, index, length);
        const std::int32_t none[] = {-1, -1, -1};
        dorvel::PUINAR(index, 0, length, none, 3);
        return p;
    };
    const auto link = [&](int p, int i, int value) {
        int index = 0, length = 0;
        dorvel::BUFDAT(50, p, index, length);
        dorvel::PUINVA(index, i, length, value);
    };
    const int root = make(), a = make(), a1 = make(), b = make();
    link(root, 1, a);
    link(a, 0, root);
    link(a, 1, a1);
    link(a1, 0, a);
    link(a, 2, b);
    link(b, 0, a);
    std::vector<int> order{root};
    for (int p = root; (p = dorvel::GPTPRE(50, 0, 1, 2, p)) != -1;)
        order.push_back(p);
    EXPECT_EQ(order, (std::vector<int>{root, a, a1, b}));
    EXPECT_EQ(dorvel::GPTSKP(50, 0, 1, 2, a), b);
    EXPECT_EQ(dorvel::GPTSKP(50, 0, 1, 2, a1), b);
    dorvel::DELSUB(50, 0, 1, 2, root);
    int count = -1;
    dorvel::ANTDAT(50, count);
    EXPECT_EQ(count, 0);
    check_file();
}

TEST_F(TreesTest, TwoWayListsLinkAfterAnElementAndCheckTheirBackLinks)
{
    int ierr = 0;
    dorvel::NEWTYP(60, 2, 1, 1, 0, 0, 0, 0, ierr);
    const auto make = [&] {
        const int p = dorvel::NEWDAT(60, 2, ierr);
        int index = 0, length = 0;
        dorvel::BUFDAT(60, p, index, length);
        const std::int32_t none[] = {-1, -1};
        dorvel::PUINAR(index, 0, length, none, 2);
        return p;
    };
    const auto words_of = [](int p) {
        int index = 0, length = 0;
        dorvel::BUFDAT(60, p, index, length);
        std::vector<std::int32_t> w(2);
        dorvel::GEINAR(index, 0, length, w, 2);
        return w;
    };
    const int x = make(), y = make(), z = make();
    dorvel::REMTWL(60, 0, 1, x);  // the only element: its words stay -1
    EXPECT_EQ(words_of(x), (std::vector<std::int32_t>{-1, -1}));
    dorvel::INSTWL(60, 0, 1, x, z);
    dorvel::INSTWL(60, 0, 1, x, y);  // x y z
    EXPECT_EQ(words_of(y), (std::vector<std::int32_t>{z, x}));
    EXPECT_EQ(words_of(z), (std::vector<std::int32_t>{-1, y}));
    dorvel::REMTWL(60, 0, 1, y);
    EXPECT_EQ(words_of(x), (std::vector<std::int32_t>{z, -1}));
    EXPECT_EQ(words_of(z), (std::vector<std::int32_t>{-1, x}));
    EXPECT_TRUE(shows(stop_text([&] { dorvel::INSTWL(60, 0, 1, x, z); }),
                      {"SYSTEM ERROR IN ROUTINE: INSTWL", "NEW ELEMENT CONTAINED IN TWO-WAY LIST."}));
}

// Ascending inserts into two trees of one type, mixed with another type's
// instances made and deleted, saves, inserts out of order and reopenings,
// under a pool of six buffers: the instances an insertion keeps from the
// one before must never be used where their records have gone.
TEST_F(TreesTest, AscendingInsertsStayInOrderThroughEvictionsSavesAndReopenings)
{
    int ierr = 0;
    dorvel::NEWTYP(50, 2, 1, 0, 0, 0, 1, 0, ierr);
    ASSERT_EQ(ierr, 0);
    int root2 = -1;
    dorvel::NEWAVL(kAvl, root2, ierr);
    ASSERT_EQ(ierr, 0);
    std::vector<std::vector<std::int32_t>> keys1, keys2;
    std::vector<int> fillers;
    std::mt19937 random(7u);
    const auto insert_into = [&](int root, std::vector<std::int32_t> key, int data) {
        int made = -1;
        dorvel::AVLNEW(kAvl, key, static_cast<int>(key.size()), data, made, ierr);
        ASSERT_EQ(ierr, 0);
        dorvel::AVLINI(kAvl, made, root, ierr);
        ASSERT_EQ(ierr, 0);
    };
    for (int i = 1; i <= 4000; ++i) {
        insert_into(root_, {i}, static_cast<int>(random() % 3000));
        keys1.push_back({i});
        if (i % 3 == 0) {
            insert_into(root2, {i, i}, 0);
            keys2.push_back({i, i});
        }
        if (i % 11 == 0)
            fillers.push_back(dorvel::NEWDAT(50, 5000 + static_cast<int>(random() % 9000), ierr));
        if (i % 17 == 0 && !fillers.empty()) {
            dorvel::DELDAT(50, fillers.back());
            fillers.pop_back();
        }
        if (i % 29 == 0) {
            insert_into(root_, {-i}, 1);
            keys1.push_back({-i});
        }
        if (i % 101 == 0)
            dorvel::SAVFIL();
        if (i % 503 == 0) {
            save_and_close();
            ASSERT_EQ(open(platform::Disposition::Old), 0);
            make_current(1);
        }
    }
    std::sort(keys1.begin(), keys1.end());
    std::sort(keys2.begin(), keys2.end());
    EXPECT_EQ(in_order(), keys1);
    std::swap(root_, root2);
    EXPECT_EQ(in_order(), keys2);
    check_file();
}

}  // namespace
