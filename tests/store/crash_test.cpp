// A model file survives a run that ends at any moment: the journal beside
// it rolls the file back to its last save.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "foundation/utility/jurvak.h"
#include "tests/store/store_fixture.h"

namespace {

using platform::Disposition;

constexpr int kPlain = 10;  // keyless, with links
constexpr int kKeyed = 20;  // one search key

// What a model holds, as the store's routines read it: instances in address
// order with their data words, and the key order.
std::uint64_t digest()
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](std::int64_t v) {
        hash ^= static_cast<std::uint64_t>(v);
        hash *= 1099511628211ull;
    };
    for (int type : {kPlain, kKeyed}) {
        for (int p = dorvel::GPTNXT(type, 1); p != -1; p = dorvel::GPTNXT(type, p)) {
            int index = 0, length = 0;
            dorvel::BUFDAT(type, p, index, length);
            mix(p);
            for (int i = 0; i < length; ++i)
                mix(dorvel::pool_word(index + i));
        }
    }
    std::int32_t value = 0;
    for (int n = 1; int p = dorvel::GPTSEQ(kKeyed, 1, n, value); ++n) {
        if (p == -1)
            break;
        mix(p);
        mix(value);
    }
    return hash;
}

// One step of the workload.
void step(std::mt19937& random)
{
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int type = pick(2) == 0 ? kPlain : kKeyed;
    int count = 0;
    dorvel::ANTDAT(type, count);
    if (count == 0 || pick(100) < 55) {
        int ierr = 0;
        const int n = 1 + pick(pick(5) == 0 ? 6000 : 12);
        const int p = dorvel::NEWDAT(type, n, ierr);
        int index = 0, length = 0;
        dorvel::BUFDAT(type, p, index, length);
        for (int i = 0; i < n; ++i)
            dorvel::PUINVA(index, i, length, static_cast<std::int32_t>(random()));
        return;
    }
    int p = dorvel::GPTNXT(type, 1);
    for (int skip = pick(count); skip > 0; --skip)
        p = dorvel::GPTNXT(type, p);
    if (pick(3) == 0 && type == kKeyed)
        dorvel::CNGKEY(type, p, 1, pick(1000));
    else
        dorvel::DELDAT(type, p);
}

class CrashTest : public StoreTest {
protected:
    int open_model(Disposition disposition) { return open(disposition); }

    // The child: runs the workload for ever, saving every few steps and
    // telling the parent the digest it is about to save and when it has.
    [[noreturn]] void child(int fd, unsigned seed, bool fresh)
    {
        const auto say = [&](const std::string& line) {
            const std::string text = line + "\n";
            if (::write(fd, text.data(), text.size()) < 0)
                std::_Exit(3);
        };
        start(3);  // records are written back between saves
        int ierr = 0;
        if (fresh) {
            if (open_model(Disposition::New) != 0)
                std::_Exit(2);
            dorvel::NITFIL(kUnit, -1, ierr);
            dorvel::NEWDIR(kUnit, -1, 1, ierr);
            make_current(1);
            dorvel::NEWTYP(kPlain, 1, 1, 1, 1, 0, 0, 0, ierr);
            dorvel::NEWTYP(kKeyed, 1, 1, 1, 0, 0, 1, 0, ierr);
        } else {
            if (open_model(Disposition::Old) != 0)
                std::_Exit(2);
            make_current(1);
        }
        std::mt19937 random(seed);
        for (int save = 0;; ++save) {
            say("about " + std::to_string(digest()));
            dorvel::SAVFIL();
            say("saved");
            for (int i = 0; i < 40; ++i)
                step(random);
        }
    }
};

TEST_F(CrashTest, KilledRunsLeaveTheirLastSave)
{
    // QUBRIX_CRASH_KILLS, else a twentieth of the iteration count.
    const char* asked = std::getenv("QUBRIX_CRASH_KILLS");
    const char* text = std::getenv("QUBRIX_TEST_ITERATIONS");
    const int kills = asked != nullptr && std::atoi(asked) > 0
                          ? std::atoi(asked)
                          : std::max(2, (text != nullptr ? std::atoi(text) : 200) / 20);
    std::mt19937 random(99);
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipe_fds[0]);
            child(pipe_fds[1], 1000u + static_cast<unsigned>(kill), kill == 0);
        }
        ::close(pipe_fds[1]);
        // Let the child reach its first save, then a little further.
        std::string said;
        char c = 0;
        while (said.find("saved") == std::string::npos && ::read(pipe_fds[0], &c, 1) == 1)
            said += c;
        ::usleep(static_cast<useconds_t>(random() % 60000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (::read(pipe_fds[0], &c, 1) == 1)
            said += c;
        ::close(pipe_fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << said;

        // The digests of the last save that finished and of one that may
        // have finished without saying so.
        std::vector<std::string> lines;
        std::istringstream in(said);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::string last_saved;
        std::string maybe;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("about ", 0) != 0)
                continue;
            const bool finished = i + 1 < lines.size() && lines[i + 1] == "saved";
            (finished ? last_saved : maybe) = lines[i].substr(6);
            if (finished)
                maybe.clear();
        }

        dorvel::reset_for_tests();
        start(8);
        ASSERT_EQ(open_model(Disposition::Old), 0);
        make_current(1);  // the first read rolls the journal back
        const std::string found = std::to_string(digest());
        EXPECT_TRUE(found == last_saved || (!maybe.empty() && found == maybe))
            << "found " << found << ", last save " << last_saved;
        EXPECT_FALSE(std::filesystem::exists(path() + ".journal"));
        dorvel::CLSFIL(kUnit, -1);
        platform::close_unit(kUnit);
        const auto problems_found = problems();
        ASSERT_TRUE(problems_found.empty()) << problems_found.front();
    }
}

TEST_F(CrashTest, ARunThatStopsWithoutSavingIsRolledBack)
{
    create_model(4);
    int ierr = 0;
    dorvel::NEWTYP(kPlain, 1, 1, 1, 1, 0, 0, 0, ierr);
    dorvel::NEWTYP(kKeyed, 1, 1, 1, 0, 0, 1, 0, ierr);
    std::mt19937 random(5);
    for (int i = 0; i < 200; ++i)
        step(random);
    dorvel::SAVFIL();
    const std::uint64_t saved = digest();
    for (int i = 0; i < 400; ++i)  // a small pool writes many of these records
        step(random);
    ASSERT_TRUE(std::filesystem::exists(path() + ".journal"));
    dorvel::reset_for_tests();  // the run ends here: nothing more is written
    platform::reset_for_tests();
    start(8);
    ASSERT_EQ(open(Disposition::Old), 0);
    make_current(1);
    EXPECT_EQ(digest(), saved);
    dorvel::CLSFIL(kUnit, -1);
    platform::close_unit(kUnit);
    EXPECT_TRUE(problems().empty());
}

TEST_F(CrashTest, ASecondOpenOfAnOpenModelFileIsRefused)
{
    create_model(4);
    dorvel::SAVFIL();
    int iostat = 0;
    jurvak::OPNDIR(kUnit + 1, dir_.string() + "/", "MODEL", ".MOD", "OLD", dorvel::kWordsPerRecord, iostat);
    EXPECT_EQ(iostat, platform::kIoReadOnly);
    EXPECT_FALSE(platform::unit_is_open(kUnit + 1));
    // Made anew over it, it is refused before anything is renamed.
    jurvak::OPNDIR(kUnit + 1, dir_.string() + "/", "MODEL", ".MOD", "NEW", dorvel::kWordsPerRecord, iostat);
    EXPECT_EQ(iostat, platform::kIoReadOnly);
    EXPECT_FALSE(std::filesystem::exists(path() + ".bak"));
    EXPECT_EQ(image().word(1, dorvel::kCheckWord), dorvel::kMainCheck);
}

}  // namespace
