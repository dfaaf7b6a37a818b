// Velocity, point and cycle collections: stream layouts, the three-axis rule,
// count checks and the progress callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "core/collections.h"
#include "core/min_max.h"
#include "platform/rtl/streams.h"
#include "platform/components/strings.h"

namespace qmx {
namespace {

// Checks the point, velocity and cycle lists by their exact stream bytes, the errors they throw
// and the counters of their progress state. Many tests fill a list with Points, save it to a
// memory stream, rewind that with SetPosition(0) and load a second list, since a load starts at
// the current position. Layout tests build the expected bytes apart from the code under test, with
// Le32 and LeDouble, so a mistake made alike in saving and loading still shows. Loading appends,
// which is why fresh lists are used where a whole list is compared.
std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return s;
}

// Copies the bit pattern instead of converting the number, so 0.0 and -0.0 give different strings
// and a byte comparison can tell them apart.
std::string LeDouble(double d) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &d, 8);  // the test machine is little-endian
    return s;
}

// Makes n points whose three fields differ from index 1 on, so swapped fields show up. With base 1
// and n 3 they are {1, 1, 1}, {2, 1.5, 0} and {3, 2, -1}, in the order Dystans, Xa, Xr.
TPunkt Points(int n, double base = 0) {
    TPunkt p;
    for (int i = 0; i < n; ++i) p.Add() = {base + i, base + i * 0.5, base - i};
    return p;
}

// ---- layouts ---------------------------------------------------------------

TEST(Collections, PointStreamIsCountAndTwentyFourBytesPerPoint) {
    TPunkt p;
    TMemoryStream empty;
    // An empty list still writes its count, four zero bytes, so a reader finds a count in either
    // case.
    p.SaveToStream(empty);
    EXPECT_EQ(empty.DataString(), Le32(0));

    p.Add() = {1.5, -2.25, kNoValue};
    // A tiny number and a negative zero would be the first to suffer if values were rounded or
    // went through text on their way.
    p.Add() = {0, 1e-300, -0.0};
    TMemoryStream s;
    p.SaveToStream(s);
    EXPECT_EQ(
        s.DataString(),
        Le32(2) + LeDouble(1.5) + LeDouble(-2.25) + LeDouble(1e12) + LeDouble(0) + LeDouble(1e-300) + LeDouble(-0.0));

    s.SetPosition(0);
    TPunkt back;
    back.LoadFromStream(s);
    EXPECT_EQ(back, p);
    EXPECT_EQ(back[0].Xr, kNoValue);
    // Equality treats -0.0 and 0.0 as the same, so the comparison of the lists above cannot prove
    // that the sign survived.
    EXPECT_TRUE(std::signbit(back[1].Xr));
}

TEST(Collections, VelocityStreamIsCountAndEightBytesPerSample) {
    TVelValue v;
    v.Add().Value = 12.5;
    v.Add().Value = -0.001;
    TMemoryStream s;
    v.SaveToStream(s);
    EXPECT_EQ(s.DataString(), Le32(2) + LeDouble(12.5) + LeDouble(-0.001));
    s.SetPosition(0);
    TVelValue back;
    back.Add().Value = 99;  // loading appends
    back.LoadFromStream(s);
    ASSERT_EQ(back.Count(), 3);
    // The sample 99 keeps index 0, so the two from the stream follow at 1 and 2.
    EXPECT_EQ(back[1].Value, 12.5);
    EXPECT_EQ(back[2].Value, -0.001);
}

TEST(Collections, CycleStreamHoldsSideListsOnlyForThreeAxisRunsOnThreeAxisPages) {
    TCykl cycles;
    cycles.Add();
    cycles.Add().Punkt = Points(1, 5);
    TCyklItem& c = cycles[0];  // after the last Add: references move with the list
    c.Punkt = Points(2, 1);
    c.Punkt_X = Points(1, 10);
    c.Punkt_Y = Points(3, 20);

    // Saves a list by itself, so the expected cycle streams below can be pieced together from
    // point streams whose layout has its own test.
    auto streamOf = [](const TPunkt& p) {
        TMemoryStream s;
        p.SaveToStream(s);
        return s.DataString();
    };
    const std::string oneAxis = Le32(2) + streamOf(c.Punkt) + streamOf(cycles[1].Punkt);
    // The second cycle has no side points, yet a three-axis stream holds a zero count for both of
    // its side lists. Leaving them out would shift whatever is read next.
    const std::string threeAxis = Le32(2) + streamOf(c.Punkt) + streamOf(c.Punkt_X) + streamOf(c.Punkt_Y) +
        streamOf(cycles[1].Punkt) + Le32(0) + Le32(0);
    struct Case {
        bool p3d;
        int mode;
        bool three;
    };
    // Side lists are written when the flag is set and the mode is 3, 4, 5 or 14. The other cases
    // take modes next to these, and clear the flag for 3 and 14, to show that both conditions are
    // needed.
    for (const Case& tc : {Case{true, 3, true}, Case{true, 4, true}, Case{true, 5, true}, Case{true, 14, true},
                           Case{true, 2, false}, Case{true, 6, false}, Case{true, 10, false}, Case{true, 13, false},
                           Case{true, 15, false}, Case{false, 3, false}, Case{false, 14, false}}) {
        TMemoryStream s;
        cycles.SaveToStream(s, tc.p3d, tc.mode);
        EXPECT_EQ(s.DataString(), tc.three ? threeAxis : oneAxis) << tc.p3d << " " << tc.mode;
    }
}

TEST(Collections, CycleReadingFollowsModeAndPositioning3D) {
    TCykl cycles;
    TCyklItem& c = cycles.Add();
    c.Punkt = Points(2, 1);
    c.Punkt_X = Points(1, 10);
    c.Punkt_Y = Points(3, 20);

    {  // three-axis round trip
        TMemoryStream s;
        // The stream does not record the flag or the mode, so loading must be given the same two
        // values as saving; the last block shows what happens otherwise.
        cycles.SaveToStream(s, true, 3);
        s.SetPosition(0);
        TCykl back;
        back.LoadFromStream(s, true, 3);
        EXPECT_EQ(back, cycles);
    }
    {  // one-axis on a three-axis page: side lists are copies of Punkt
        TMemoryStream s;
        // With the flag clear, the side points set above are not written, so what comes back in
        // the side lists can come from Punkt alone.
        cycles.SaveToStream(s, false, 3);
        s.SetPosition(0);
        TCykl back;
        back.LoadFromStream(s, false, 3);
        ASSERT_EQ(back.Count(), 1);
        EXPECT_EQ(back[0].Punkt, c.Punkt);
        EXPECT_EQ(back[0].Punkt_X, c.Punkt);
        EXPECT_EQ(back[0].Punkt_Y, c.Punkt);
    }
    {  // any other page: side lists stay empty, whatever Positioning3D says
        TMemoryStream s;
        cycles.SaveToStream(s, true, 10);
        s.SetPosition(0);
        TCykl back;
        back.LoadFromStream(s, true, 10);
        EXPECT_EQ(back[0].Punkt, c.Punkt);
        EXPECT_EQ(back[0].Punkt_X.Count(), 0);
        EXPECT_EQ(back[0].Punkt_Y.Count(), 0);
    }
    {  // a three-axis stream read as one-axis is misread: the header must come first
        TMemoryStream s;
        cycles.SaveToStream(s, true, 3);
        s.SetPosition(0);
        TCykl back;
        back.LoadFromStream(s, false, 3);
        // The stream has 4 bytes for the cycle count, then 4 + 48, 4 + 24 and 4 + 72 for the three
        // lists, 160 in all. Reading it as one-axis takes 4 + 52 = 56 and raises no error; the 104
        // bytes of the side lists are left over.
        EXPECT_EQ(s.Remaining(), 4 + 24 * 1 + 4 + 24 * 3);
    }
}

// ---- shared point lists ----------------------------------------------------------

// A list that shares another's points reads the same; whatever changes one
// of them (every changing call) leaves the other as it was, both ways round.
TEST(Collections, ASharedListIsCopiedBeforeEitherChanges) {
    struct TChange {
        const char* what;
        std::function<void(TPunkt&)> change;
    };
    // The changes run on a list of three points, so the indexes 0, 1 and 2 used here exist. A new
    // changing call of the list belongs in this table, or nothing here checks that it copies
    // first.
    const TChange changes[] = {
        {"Add", [](TPunkt& p) { p.Add() = {7, 7, 7}; }},
        {"item through []", [](TPunkt& p) { p[1].Xa = -5; }},
        {"GetItem", [](TPunkt& p) { p.GetItem(0).Dystans = 99; }},
        {"SetItem", [](TPunkt& p) { p.SetItem(2, {1, 2, 3}); }},
        {"Delete", [](TPunkt& p) { p.Delete(0); }},
        {"Clear", [](TPunkt& p) { p.Clear(); }},
        {"Reserve and Add", [](TPunkt& p) {
             p.Reserve(100);
             p.Add();
         }},
        {"iteration", [](TPunkt& p) {
             // Iterating a list that is not const hands out writable items, so it must count as a
             // change even before a field is written.
             for (TPunktItem& item : p) item.Xr *= 2;
         }},
        {"Transform", [](TPunkt& p) {
             p.Transform([](const TPunktItem& item) { return TPunktItem{item.Dystans, item.Xa / 1000, -item.Xr}; });
         }},
        {"Assign", [](TPunkt& p) { p.Assign(Points(1, 50)); }},
        {"stream append", [](TPunkt& p) {
             TMemoryStream s;
             Points(2, 30).SaveToStream(s);
             s.SetPosition(0);
             p.LoadFromStream(s);
         }},
        {"text lines", [](TPunkt& p) {
             TStringList lines;
             lines.Add("4");
             p.LoadFromStrings(lines, TFormatSettings{});
         }},
    };
    const TPunkt original = Points(3, 1);
    for (const TChange& c : changes) {
        for (const bool changeTheSharer : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (changeTheSharer ? ", sharer changed" : ", source changed"));
            // Both lists are built anew for each change and direction, as a change ends the
            // sharing and would leave nothing to test for the next one.
            TPunkt source = Points(3, 1);
            TPunkt sharer;
            sharer.Share(source);
            ASSERT_TRUE(sharer.SharesWith(source));
            EXPECT_EQ(sharer, original);
            TPunkt& changed = changeTheSharer ? sharer : source;
            const TPunkt& kept = changeTheSharer ? source : sharer;
            // The same change made to an unshared copy gives the reference result, so the table
            // needs no expected values of its own.
            TPunkt expected = original;
            c.change(expected);
            c.change(changed);
            EXPECT_EQ(changed, expected);
            EXPECT_EQ(kept, original);
            // Comparing contents alone would not notice a store that is still shared, so the end
            // of the sharing is checked separately.
            EXPECT_FALSE(sharer.SharesWith(source));
        }
    }
}

// Reading through a const list never copies; copies and assignments own
// their points; an empty list shares nothing.
TEST(Collections, ReadingKeepsTheStoreSharedAndCopiesOwnTheirPoints) {
    TPunkt source = Points(4, 2);
    TPunkt sharer;
    sharer.Share(source);
    // The const reference picks the reading forms of begin, [] and GetItem. Used on sharer
    // directly, these would count as changes and end the sharing, as the test above shows.
    const TPunkt& view = sharer;
    double sum = 0;
    for (const TPunktItem& item : view) sum += item.Xa;
    sum += view[3].Dystans + view.GetItem(2).Xr;
    TMemoryStream s;
    view.SaveToStream(s);
    EXPECT_TRUE(sharer.SharesWith(source));
    // The four Xa values add up to 11, point 3 has Dystans 2 + 3 = 5, and point 2 has Xr 2 - 2 =
    // 0, which makes 16.
    EXPECT_EQ(sum, (2 + 2.5 + 3 + 3.5) + 5 + 0);

    TPunkt copy(sharer);
    TPunkt assigned;
    assigned = sharer;
    EXPECT_FALSE(copy.SharesWith(source));
    EXPECT_FALSE(assigned.SharesWith(source));
    copy[0].Xa = 100;
    assigned[0].Xa = 200;
    // Writing 100 and 200 into the two copies must not reach the source, whose first Xa is still
    // its base, 2.
    EXPECT_EQ(source[0].Xa, 2);

    TPunkt empty, alsoEmpty;
    alsoEmpty.Share(empty);
    EXPECT_FALSE(alsoEmpty.SharesWith(empty));
    // Two empty lists are equal although SharesWith says false, so that answer says nothing about
    // their contents.
    EXPECT_EQ(alsoEmpty, empty);
}

// A one-axis run read on a three-axis page holds its side axes' copies
// once: they read as the measured axis did when read, also after the
// measured axis changes (the reader scales it).
TEST(Collections, OneAxisSideCopiesShareTheReadPointsUntilTheMainAxisChanges) {
    TCykl cycles;
    cycles.Add().Punkt = Points(5, 3);
    TMemoryStream s;
    cycles.SaveToStream(s, false, 3);
    s.SetPosition(0);
    TCykl back;
    back.LoadFromStream(s, false, 3);
    TCyklItem& c = back[0];
    EXPECT_TRUE(c.Punkt_X.SharesWith(c.Punkt));
    EXPECT_TRUE(c.Punkt_Y.SharesWith(c.Punkt));
    // Scaling the main axis makes it copy its points first; without that, both side axes would be
    // scaled along with it.
    for (TPunktItem& p : c.Punkt) p.Xa *= 0.001;
    EXPECT_EQ(c.Punkt_X, Points(5, 3));
    EXPECT_EQ(c.Punkt_Y, Points(5, 3));
    // The main axis leaves the shared store by itself, and the two side lists go on sharing one
    // copy between them.
    EXPECT_TRUE(c.Punkt_X.SharesWith(c.Punkt_Y));
    // Point 4 was read with Xa 3 + 4 * 0.5 = 5, so it now holds 0.005.
    EXPECT_DOUBLE_EQ(c.Punkt[4].Xa, (3 + 4 * 0.5) * 0.001);
}

// ---- counts from a stream ----------------------------------------------------

TEST(Collections, CountsBeyondTheStreamFailBeforeAnythingIsAllocated) {
    struct Case {
        std::string bytes;
        int which;  // 0 points, 1 velocity, 2 cycles, 3 three-axis cycles
    };
    // Each stream ends before its counts are satisfied. Two points need 48 bytes and get 47, three
    // samples need 24 and get 23, and two cycles need two point counts and get one. The huge
    // counts would ask for gigabytes if they were believed before being held against the stream's
    // length.
    const Case cases[] = {
        {Le32(0x7FFFFFFF) + std::string(24, '\0'), 0},
        {Le32(2) + std::string(47, '\0'), 0},
        {Le32(0x7FFFFFFF), 1},
        {Le32(3) + std::string(23, '\0'), 1},
        {Le32(0x7FFFFFFF) + Le32(0), 2},
        {Le32(2) + Le32(0), 2},
        {Le32(1) + Le32(0) + Le32(0), 3},  // Punkt_Y count missing
        {Le32(1) + Le32(1), 2},  // the point is missing
        {"", 0},
        {std::string(3, '\0'), 1},  // the count itself is cut
    };
    for (const auto& tc : cases) {
        TMemoryStream s(tc.bytes);
        TPunkt p;
        TVelValue v;
        TCykl c;
        switch (tc.which) {
            case 0:
                EXPECT_THROW(p.LoadFromStream(s), EReadError);
                EXPECT_EQ(p.Count(), 0);
                break;
            case 1:
                EXPECT_THROW(v.LoadFromStream(s), EReadError);
                EXPECT_EQ(v.Count(), 0);
                break;
            // No count is checked for cycles, because those read before a failure may stay in the
            // list.
            case 2: EXPECT_THROW(c.LoadFromStream(s, false, 3), EReadError); break;
            case 3: EXPECT_THROW(c.LoadFromStream(s, true, 3), EReadError); break;
        }
    }
}

// A memory stream whose reads stop short after `failAt` bytes although it
// announces all of them (a file cut off while it is read).
class TCutOffStream : public TMemoryStream {
public:
    // The limit counts from the start of the stream, so it includes the four bytes of the list's
    // count.
    TCutOffStream(std::string_view bytes, size_t failAt) : TMemoryStream(bytes), failAt_(failAt) {}
    size_t Read(void* buffer, size_t count) override {
        const auto at = static_cast<size_t>(GetPosition());
        // The test for a position at or past the limit comes first, since the unsigned subtraction
        // would wrap to a huge number there. With a limit of 10, a read of 24 bytes at position 8
        // gets 2 bytes, and the next one gets none.
        return TMemoryStream::Read(buffer, at >= failAt_ ? 0 : std::min(count, failAt_ - at));
    }

private:
    size_t failAt_;
};

// A long list (more points than the reader takes at once, and long enough
// for stepped progress) appends every point's bytes in file order; a read
// cut off anywhere appends nothing and leaves no progress window open.
TEST(Collections, ALongPointListReadsWhole_AndACutOffReadAppendsNothing) {
    // Above 20000, so progress is shown, and no multiple of 1024: 24 * 1024 + 427 points, which
    // leaves a partial block at the end.
    constexpr int kCount = 25003;
    std::string bytes = Le32(kCount);
    // Points whose index divides by 9 get 1e12 as their last value, so the no-value mark is mixed
    // in with ordinary numbers.
    for (int i = 0; i < kCount; ++i) bytes += LeDouble(i * 0.5) + LeDouble(-i * 1e-6) + LeDouble(i % 9 ? i * 2e-6 : 1e12);
    {
        TMemoryStream s(bytes);
        TPunkt p;
        // A point already in the list shows that loading appends; it moves the stream's point i to
        // index i + 1.
        p.Add() = {-1, -2, -3};
        TProgressState progress;
        p.LoadFromStream(s, &progress);
        ASSERT_EQ(p.Count(), kCount + 1);
        EXPECT_EQ(p[0], (TPunktItem{-1, -2, -3}));
        // The indexes lie at both ends and on either side of 1024, where a mistake in joining two
        // blocks would show.
        for (int i : {0, 1, 1023, 1024, 1025, 2048, 20000, kCount - 1})
            EXPECT_EQ(p[i + 1], (TPunktItem{i * 0.5, -i * 1e-6, i % 9 ? i * 2e-6 : 1e12})) << i;
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_FALSE(progress.Visible());
        // Rounding up gives 251, the number of multiples of 100 from 0 to 25000; it is one more
        // than the maximum of 250.
        EXPECT_EQ(progress.StepCount(), (kCount + 99) / 100);
    }
    // The reads stop right after the count, after 1024 whole points, five bytes into the point
    // after those, and one byte before the end.
    for (size_t cut : {size_t{4}, size_t{4 + 24 * 1024}, size_t{4 + 24 * 1024 + 5}, bytes.size() - 1}) {
        TCutOffStream s(bytes, cut);
        TPunkt p;
        p.Add() = {-1, -2, -3};
        TProgressState progress;
        EXPECT_THROW(p.LoadFromStream(s, &progress), EReadError) << cut;
        // Even when more than a thousand points arrived before the cut, the list keeps just the
        // point it had before the load.
        ASSERT_EQ(p.Count(), 1) << cut;
        EXPECT_EQ(p[0], (TPunktItem{-1, -2, -3}));
        EXPECT_FALSE(progress.Visible()) << cut;
    }
}

TEST(Collections, CountOfZeroOrLessReadsNothingMore) {
    // The negative counts, down to the lowest 32-bit value, must end the load quietly and not turn
    // into a huge unsigned size.
    for (int32_t count : {0, -1, INT32_MIN}) {
        TMemoryStream s(Le32(count) + "rest");
        TPunkt p;
        p.LoadFromStream(s);
        EXPECT_EQ(p.Count(), 0);
        // The position stands right after the count, so the bytes that follow are left for the
        // next reader.
        EXPECT_EQ(s.GetPosition(), 4);
        s.SetPosition(0);
        TCykl c;
        c.LoadFromStream(s, true, 3);
        EXPECT_EQ(c.Count(), 0);
        s.SetPosition(0);
        TVelValue v;
        v.LoadFromStream(s);
        EXPECT_EQ(v.Count(), 0);
    }
}

TEST(Collections, CyclesReadBeforeAFailureStayInTheList) {
    TCykl cycles;
    cycles.Add().Punkt = Points(2);
    cycles.Add().Punkt = Points(3);
    TMemoryStream s;
    cycles.SaveToStream(s, false, 10);
    std::string bytes = s.DataString();
    // One byte less cuts the last point of the second cycle, while the first cycle is complete in
    // the stream.
    bytes.resize(bytes.size() - 1);
    TMemoryStream cut(bytes);
    TCykl back;
    EXPECT_THROW(back.LoadFromStream(cut, false, 10), EReadError);
    // At least one, not exactly one: whether the cycle that failed halfway stays in the list is
    // left open. This differs from a point list, which appends nothing on failure.
    ASSERT_GE(back.Count(), 1);
    EXPECT_EQ(back[0].Punkt, Points(2));
}

// ---- progress --------------------------------------------------------------

TEST(Collections, PointListsAbove20000ShowProgressPerHundredItems) {
    struct Case {
        int count;
        bool shown;
        int maximum;
        int steps;
        int messages;
    };
    // 20000 is the last count without progress. For 20001 the maximum is 200, but the steps are
    // 201, one for each multiple of 100 from 0 to 20000. The messages fit one for each multiple of
    // 10000: three for 0, 10000 and 20000, and a fourth at 30000.
    for (const Case& tc :
         {Case{20000, false, 0, 0, 0}, Case{20001, true, 200, 201, 3}, Case{30050, true, 300, 301, 4}}) {
        const TPunkt p = Points(tc.count);
        TProgressState save;
        TMemoryStream s;
        p.SaveToStream(s, &save);
        TProgressState load;
        s.SetPosition(0);
        TPunkt back;
        back.LoadFromStream(s, &load);
        EXPECT_EQ(back.Count(), tc.count);
        for (const TProgressState* st : {&save, &load}) {
            EXPECT_EQ(st->ShowCount(), tc.shown ? 1 : 0) << tc.count;
            EXPECT_EQ(st->Maximum(), tc.maximum) << tc.count;
            EXPECT_EQ(st->StepCount(), tc.steps) << tc.count;
            EXPECT_EQ(st->ProcessMessagesCount(), tc.messages) << tc.count;
            // The counters outlive the closing of the window, so they can be read here after it
            // has gone.
            EXPECT_FALSE(st->Visible());
        }
    }
}

TEST(Collections, ProgressMaximumRoundsTheHundredthToEven) {
    EXPECT_EQ(ProgressMaximum(0), 0);
    // Up to this count the maximum is the count itself; one more and it drops to a hundredth,
    // 200.01 rounded to 200.
    EXPECT_EQ(ProgressMaximum(20000), 20000);
    EXPECT_EQ(ProgressMaximum(20001), 200);
    EXPECT_EQ(ProgressMaximum(20050), 200);  // 200.5, ties to even
    EXPECT_EQ(ProgressMaximum(20150), 202);  // 201.5
    EXPECT_EQ(ProgressMaximum(20151), 202);
}

TEST(Collections, VelocityAndCycleLoadingAlwaysShowProgress) {
    TVelValue v;
    for (int i = 0; i < 5; ++i) v.Add().Value = i;
    TMemoryStream s;
    TProgressState save;
    v.SaveToStream(s);
    s.SetPosition(0);
    TProgressState load;
    TVelValue back;
    back.LoadFromStream(s, &load);
    // Five samples are enough to show progress here, while a point list needs more than 20000.
    EXPECT_EQ(load.ShowCount(), 1);
    EXPECT_EQ(load.Maximum(), 5);
    EXPECT_EQ(load.StepCount(), 5);
    EXPECT_FALSE(load.Visible());

    TVelValue longList;
    for (int i = 0; i < 25000; ++i) longList.Add().Value = i;
    TMemoryStream l;
    longList.SaveToStream(l);
    l.SetPosition(0);
    TProgressState longLoad;
    back.Clear();
    back.LoadFromStream(l, &longLoad);
    EXPECT_EQ(longLoad.Maximum(), 250);
    // Long sample lists step once per hundred: 25000 samples make 250 steps, equal to the maximum.
    EXPECT_EQ(longLoad.StepCount(), 250);

    // Nested: a cycle list whose point list exceeds 20000 re-ranges the same
    // window and closes it; the outer steps then do nothing.
    TCykl cycles;
    cycles.Add().Punkt = Points(3);
    cycles.Add().Punkt = Points(20001);
    cycles.Add().Punkt = Points(3);
    TMemoryStream c;
    TProgressState cycleSave;
    cycles.SaveToStream(c, false, 10, &cycleSave);
    EXPECT_EQ(cycleSave.ShowCount(), 1);  // only the long point list shows it
    c.SetPosition(0);
    TProgressState cycleLoad;
    TCykl cb;
    cb.LoadFromStream(c, false, 10, &cycleLoad);
    EXPECT_EQ(cb, cycles);
    // The cycle list shows the window once for itself, and the point list of 20001 shows it a
    // second time.
    EXPECT_EQ(cycleLoad.ShowCount(), 2);
    // 2 outer steps before the long list re-ranged it, 201 inner, none after.
    EXPECT_EQ(cycleLoad.StepCount(), 2 + 201);
    EXPECT_FALSE(cycleLoad.Visible());
}

TEST(Collections, ProgressIsClosedWhenAStreamEndsEarly) {
    TCykl cycles;
    cycles.Add().Punkt = Points(2);
    cycles.Add().Punkt = Points(2);
    TMemoryStream s;
    cycles.SaveToStream(s, false, 10);
    std::string bytes = s.DataString();
    // Four bytes less leave half of the last double of the second cycle, so the load fails while
    // the window is already open.
    TMemoryStream cut(bytes.substr(0, bytes.size() - 4));
    TProgressState progress;
    TCykl back;
    EXPECT_THROW(back.LoadFromStream(cut, false, 10, &progress), EReadError);
    EXPECT_FALSE(progress.Visible());
}

// ---- items, copies, strings --------------------------------------------------

TEST(Collections, IndexErrorsAndDeleteMoveFollowingItemsDown) {
    TPunkt p = Points(3);
    EXPECT_THROW(p.GetItem(3), EListError);
    // A negative index must be refused like one past the end, and not wrap round.
    EXPECT_THROW(p.GetItem(-1), EListError);
    EXPECT_THROW(p.SetItem(3, {}), EListError);
    EXPECT_THROW(p.Delete(3), EListError);
    p.Delete(0);
    ASSERT_EQ(p.Count(), 2);
    // The point with Dystans 1 stood at index 1 and moved down when index 0 was deleted.
    EXPECT_EQ(p[0].Dystans, 1);
    p.SetItem(1, {7, 8, 9});
    EXPECT_EQ(p[1], (TPunktItem{7, 8, 9}));
    // Add returns the new item itself, with default values, which is what lets other tests assign
    // straight to its result.
    EXPECT_EQ(p.Add(), TPunktItem{});

    TCykl c;
    EXPECT_THROW(c.GetItem(0), EListError);
    c.Add();
    // Counts are not negative, so a sum of zero means that all three lists of a new cycle are
    // empty.
    EXPECT_EQ(c[0].Punkt.Count() + c[0].Punkt_X.Count() + c[0].Punkt_Y.Count(), 0);
    TVelValue v;
    EXPECT_THROW(v.Delete(0), EListError);
}

TEST(Collections, CycleAssignLeavesExactlyTheSourceLists) {
    TCyklItem source;
    source.Punkt = Points(5);
    source.Punkt_Y = Points(2, 7);
    TCyklItem target;
    target.Punkt = Points(9);
    // The source has no Punkt_X, so these four points must go; an Assign that skipped empty lists
    // would leave them behind.
    target.Punkt_X = Points(4);
    target.Punkt_Y = Points(1);
    target.Assign(source);
    EXPECT_EQ(target.Punkt.Count(), 5);
    EXPECT_EQ(target.Punkt_X.Count(), 0);
    EXPECT_EQ(target.Punkt_Y.Count(), 2);
    EXPECT_EQ(target, source);
}

TEST(Collections, PointTextListCarriesDystansWithTheDecimalSeparator) {
    TFormatSettings fs = TFormatSettings::Invariant();
    // The separator differs from the point used in C++ source, so code that ignored the settings
    // would write 12.5 and fail.
    fs.DecimalSeparator = ',';
    TPunkt p;
    for (double d : {0.0, 12.5, -0.001, 123456.789012345, 1e12}) p.Add() = {d, 1, 2};
    TStringList lines;
    p.SaveToStrings(lines, fs);
    ASSERT_EQ(lines.Count(), 5);
    EXPECT_EQ(lines.Get(1), "12,5");
    EXPECT_EQ(lines.Get(2), "-0,001");
    EXPECT_EQ(lines.Get(3), "123456,789012345");

    TPunkt back;
    back.LoadFromStrings(lines, fs);
    ASSERT_EQ(back.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        // An exact comparison, with no tolerance: the text must carry enough digits to give back
        // the same double, as in 123456.789012345.
        EXPECT_EQ(back[i].Dystans, p[i].Dystans);
        // The points were saved with Xa 1, but the lines carry Dystans alone, so a loaded point
        // has the default 0.
        EXPECT_EQ(back[i].Xa, 0);
    }

    TStringList bad;
    bad.Add("1,5");
    bad.Add("abc");
    TPunkt partial;
    EXPECT_THROW(partial.LoadFromStrings(bad, fs), EConvertError);
    // Both lines are counted, the good one and the one that failed to convert, so a caller that
    // catches the error must discard the list itself.
    EXPECT_EQ(partial.Count(), 2);  // the line's point was appended first
}

TEST(Collections, AnyPointInvalidLooksAtTheBackwardValue) {
    TPunkt p = Points(3);
    EXPECT_FALSE(AnyPointInvalid(p));
    p[1].Xa = kNoValue;
    // The mark in Xa is ignored; the result turns true below, once a point has it in Xr.
    EXPECT_FALSE(AnyPointInvalid(p));
    p[2].Xr = kNoValue;
    EXPECT_TRUE(AnyPointInvalid(p));
    EXPECT_FALSE(AnyPointInvalid(TPunkt{}));
}

TEST(Collections, CycleHasPointsOnlyForAnExistingCycleWithAMainAxisPoint) {
    TCykl cycles;
    EXPECT_FALSE(CycleHasPoints(cycles, 0));
    cycles.Add().Punkt = Points(2);
    // This reference is used before the next Add, which may move the cycles and leave it dangling.
    TCyklItem& sideOnly = cycles.Add();
    sideOnly.Punkt_X = Points(1);  // side axes alone do not count
    cycles.Add();
    EXPECT_TRUE(CycleHasPoints(cycles, 0));
    EXPECT_FALSE(CycleHasPoints(cycles, 1));
    EXPECT_FALSE(CycleHasPoints(cycles, 2));
    // Indexes outside the list answer false instead of throwing EListError as GetItem does, so a
    // caller need not check the range first.
    EXPECT_FALSE(CycleHasPoints(cycles, -1));
    EXPECT_FALSE(CycleHasPoints(cycles, cycles.Count()));
}

TEST(MinMax, EqualArgumentsGiveTheSecondForMaxFloatAndTheFirstOtherwise) {
    // Both argument orders are tried, so a function that just returned its first or second
    // argument would fail.
    EXPECT_EQ(MaxInt(3, -7), 3);
    EXPECT_EQ(MaxInt(-7, 3), 3);
    EXPECT_EQ(MinInt(3, -7), -7);
    EXPECT_EQ(MinInt(-7, 3), -7);
    EXPECT_EQ(MaxFloat(1.5, 2.5), 2.5);
    EXPECT_EQ(MinFloat(1.5, 2.5), 1.5);
    // 0.0 and -0.0 compare equal; the sign shows which argument came back.
    EXPECT_TRUE(std::signbit(MaxFloat(0.0, -0.0)));
    // MaxFloat gives back its second argument, 0.0, so the sign is clear; MinFloat gives back its
    // first in the two lines below. Swapping a comparison for its or-equal form would change which
    // zero comes back.
    EXPECT_FALSE(std::signbit(MaxFloat(-0.0, 0.0)));
    EXPECT_FALSE(std::signbit(MinFloat(0.0, -0.0)));
    EXPECT_TRUE(std::signbit(MinFloat(-0.0, 0.0)));
}

}  // namespace
}  // namespace qmx
