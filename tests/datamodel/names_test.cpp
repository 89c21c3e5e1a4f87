/*
 * Exercises the name, description and set-name routines of pg through a fixture whose helpers
 * create a name, look one up and read its text back. Each test builds its own names, then checks
 * results through lookups and stored texts as well as error codes, so a refused call must also
 * leave the earlier state findable. Later steps rely on the pointers and deletions of earlier
 * ones, so the order inside a test matters.
 */
#include "datamodel/pg.h"
#include "foundation/text/wimpel.h"
#include "tests/datamodel/selected_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pg::Ptr;

class Names : public SelectedModel {
protected:
    // Fails the test on an error code, but a text that is already known is no error: its existing
    // pointer is returned.
    static Ptr name(std::string_view text)
    {
        Ptr p;
        int status = 0, ierr = 0;
        pg::NEWNAM(text, static_cast<int>(text.size()), p, status, ierr);
        EXPECT_EQ(ierr, 0);
        return p;
    }

    static Ptr find(std::string_view text)
    {
        // Starts from 99 so that a miss passes is_none() only if GPENAM itself clears the pointer.
        Ptr p(99);
        int status = 0;
        pg::GPENAM(text, static_cast<int>(text.size()), p, status);
        return p;
    }

    static std::string text_of(Ptr p, int room = 40)
    {
        std::string text;
        // GDANAM takes the available room in n and hands back the length used, so n must be set
        // before the call and limits the text afterwards.
        int n = room;
        pg::GDANAM(p, text, n);
        return text.substr(0, static_cast<std::size_t>(n));
    }
};

TEST_F(Names, MatchWithoutLetterCaseButWithTrailingBlanks)
{
    const Ptr frame = name("Frame");
    EXPECT_EQ(name("FRAME"), frame);  // the existing name comes back
    EXPECT_EQ(find("fRaMe"), frame);
    const Ptr padded = name("Frame ");
    EXPECT_NE(padded, frame);
    EXPECT_EQ(find("FRAME "), padded);
    EXPECT_TRUE(find("Fram").is_none());
    EXPECT_EQ(text_of(frame), "Frame");  // as typed

    std::int32_t kind = 0;
    // The non-empty start values show that a name without owner or description has both pointers
    // actively cleared.
    Ptr object(5), description(5);
    pg::GNAMP(frame, kind, object);
    pg::GNAMDS(frame, description);
    EXPECT_EQ(kind, -1);
    EXPECT_TRUE(object.is_none());
    EXPECT_TRUE(description.is_none());

    reopen();
    EXPECT_EQ(find("FRAME"), frame);
    EXPECT_EQ(find("frame "), padded);
    std::vector<Ptr> walked;
    for (Ptr p =
             [] {
                 Ptr f;
                 pg::GFSNAM(f);
                 return f;
             }();
         !p.is_none(); pg::GNXNAM(p, p))
        walked.push_back(p);
    EXPECT_EQ(walked, (std::vector<Ptr>{frame, padded}));
}

TEST_F(Names, TextsWithTheSameHashAreToldApart)
{
    // Flipping bit 1 of the first character and bit 0 of the fifth cancels
    // out in the hash: group 1 is rotated by one bit, group 2 by two.
    std::int32_t first = 0, second = 0;
    wimpel::TXTHSH("AAAAB", 5, first);
    wimpel::TXTHSH("CAAAC", 5, second);
    // 'A' (0x41) with bit 1 flipped is 'C' (0x43), and 'B' (0x42) with bit 0 flipped is also 'C'.
    // Without equal hashes the rest would pass without testing a collision, hence the ASSERT.
    ASSERT_EQ(first, second);

    const Ptr a = name("AAAAB");
    const Ptr c = name("CAAAC");
    const Ptr e = name("caaac");
    EXPECT_NE(a, c);
    EXPECT_EQ(e, c);
    EXPECT_EQ(find("aaaab"), a);
    EXPECT_EQ(find("CAAAC"), c);

    pg::DELNAM(c);
    EXPECT_TRUE(find("CAAAC").is_none());
    EXPECT_EQ(find("AAAAB"), a);  // older entry found past the gap
    // Created anew, this entry is now the younger of the two, so deleting a next covers removal of
    // the older one.
    const Ptr again = name("CAAAC");
    EXPECT_EQ(find("CAAAC"), again);
    pg::DELNAM(a);
    EXPECT_TRUE(find("AAAAB").is_none());
    EXPECT_EQ(find("CAAAC"), again);
}

TEST_F(Names, RenameRefusesAKnownTextAndATextWithoutRoom)
{
    const Ptr ab = name("AB");
    const Ptr cd = name("CD");
    int ierr = 0;
    // Even the name's own text in another letter case counts as known here.
    pg::PDANAM(ab, "ab", 2, ierr);
    EXPECT_EQ(ierr, pg::kNameTextExists);
    pg::PDANAM(ab, "CD", 2, ierr);
    EXPECT_EQ(ierr, pg::kNameTextExists);
    pg::PDANAM(ab, "TWENTY CHARACTERS!!!", 20, ierr);
    EXPECT_EQ(ierr, pg::kNameTooLong);
    EXPECT_EQ(text_of(ab), "AB");

    pg::PDANAM(ab, "XY", 2, ierr);
    EXPECT_EQ(ierr, 0);
    pg::PDANAM(cd, "Q", 1, ierr);  // shorter texts fit
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(find("AB").is_none());
    EXPECT_EQ(find("xy"), ab);
    EXPECT_EQ(find("q"), cd);
    EXPECT_EQ(text_of(cd), "Q");

    EXPECT_EQ(text_of(name("ABCDEFGHIJ"), 3), "ABC");
    std::string text = "old";
    // With no room at all the old content of the string must still be cleared.
    int n = 0;
    pg::GDANAM(ab, text, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(text, "");
}

TEST_F(Names, DescriptionsAreChainsOfLines)
{
    const Ptr frame = name("Frame");
    Ptr first, second;
    int ierr = 0;
    pg::NEWDES("Main frame of the deck", 22, first, ierr);
    pg::NEWDES("second line", 11, second, ierr);
    pg::PNXDES(first, second);
    pg::PNAMDS(frame, first);

    std::vector<std::string> lines;
    Ptr line;
    pg::GNAMDS(frame, line);
    while (!line.is_none()) {
        std::string text;
        // Reset on each turn because GDADES overwrites it with the line's length; the same call
        // also moves line to its successor.
        int n = 80;
        pg::GDADES(line, text, n, line);
        lines.push_back(text.substr(0, static_cast<std::size_t>(n)));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Main frame of the deck", "second line"}));

    std::string text;
    int n = 8;
    Ptr next(7);
    // Reading no line gives length 0 but still fills the 8 places of room with blanks.
    pg::GDADES(Ptr::none(), text, n, next);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(text, std::string(8, ' '));
    EXPECT_TRUE(next.is_none());
}

TEST_F(Names, SetNamesAreTheSetsOwnAndGoWithTheSet)
{
    Ptr set, other;
    int ierr = 0;
    pg::NEWSET(set, ierr);
    pg::NEWSET(other, ierr);
    std::string text;
    int n = -1;
    pg::DMGNAM(set, text, n);
    EXPECT_EQ(n, 0);

    pg::DMPNAM(set, "Deck", 4, ierr);
    ASSERT_EQ(ierr, 0);
    const Ptr deck = find("DECK");
    std::int32_t kind = 0;
    Ptr object;
    pg::GNAMP(deck, kind, object);
    EXPECT_EQ(kind, 170);
    EXPECT_EQ(object, set);
    // n is still 0 from the unnamed read, yet all of "Deck" comes back: unlike GDANAM, DMGNAM does
    // not take n as the room.
    pg::DMGNAM(set, text, n);
    EXPECT_EQ(text.substr(0, static_cast<std::size_t>(n)), "Deck");

    // A name of another object, or of another set, is not taken over.
    const Ptr system = name("Axes");
    pg::PNAMP(system, 70, Ptr(44));
    pg::DMPNAM(set, "AXES", 4, ierr);
    EXPECT_EQ(ierr, pg::kNameTextExists);
    pg::DMPNAM(other, "deck", 4, ierr);
    EXPECT_EQ(ierr, pg::kNameTextExists);
    pg::GNAMP(system, kind, object);
    EXPECT_EQ(kind, 70);
    // The refused renames left the set's earlier name in place.
    EXPECT_EQ(find("Deck"), deck);

    // Renaming replaces the old name; an unowned name is taken.
    const Ptr loose = name("Hull");
    pg::DMPNAM(set, "hull", 4, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(find("Deck").is_none());
    // The set adopts the existing entry, so loose itself now points to it.
    pg::GNAMP(loose, kind, object);
    EXPECT_EQ(object, set);
    pg::DMPNAM(set, "Hull", 4, ierr);  // its own name again
    EXPECT_EQ(find("HULL"), loose);

    pg::DMDEL(set);
    EXPECT_TRUE(set.is_none());
    EXPECT_TRUE(find("Hull").is_none());
    pg::DMDEL(other);  // no name: nothing else goes
    EXPECT_EQ(find("Axes"), system);
}

}  // namespace
