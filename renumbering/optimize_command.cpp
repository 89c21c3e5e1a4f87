// OPTIMIZE: the dialogue that chooses an assembly superelement and a method
// and hands the work to the in-core optimiser or the renumbering driver.

#include "renumbering/renumbering.h"

#include "application/application.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/memory/hosper.h"
#include "foundation/messages/zantip.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

constexpr int kStampLimit = 2000000000;
constexpr int kOptionWords = 13;

void message_with_type(int number, std::int32_t type, int level = -1)
{
    application::QBXMSG(number);
    zantip::MSGINT(type);
    zantip::MSGUSE(level);
}

// The type answered to prompt 5404 once it passes the checks; false after
// an abort.
bool ask_superelement(std::int32_t& type)
{
    std::string prompt;
    application::QBXNXT(-5404, prompt);
    for (;;) {
        vestul::NODEFT();
        int answer = 0;
        vestul::NXTINT(answer, 0, prompt);
        if (vestul::TRMNAT())
            return false;
        int ierr = 0;
        int exists = 0;
        pg::EXSSEL(answer, 0, exists, ierr);
        int refusal = 0;
        if (ierr != 0 || exists == 0) {
            refusal = -129;
        } else {
            pg::Ptr occurrence;
            pg::GIPASU(answer, 1, occurrence, ierr);
            std::int32_t level = 0;
            if (!occurrence.is_none())
                pg::GASUDT(occurrence, 312, level, ierr);
            int count = 0;
            int used = 0;
            if (level < 2)
                refusal = -152;
            else if (pg::USEASU(answer, count, used, ierr); used != 0)
                refusal = -151;
        }
        if (refusal == 0) {
            type = answer;
            return true;
        }
        message_with_type(refusal, answer);
        vestul::NEWTRY(1);
    }
}

// An integer prompt with a default, asked again while the answer is outside
// low..high; false after an abort.
bool ask_bounded(int prompt_number, int default_value, int low, int high, int& value)
{
    std::string prompt;
    application::QBXNXT(prompt_number, prompt);
    for (;;) {
        vestul::NXTINT(value, default_value, prompt);
        if (vestul::TRMNAT())
            return false;
        if (value >= low && value <= high)
            return true;
        vestul::NEWTRY(1);
    }
}

// The driver on the work-space budget's share of the pool.
void run_driver(std::array<int, kOptionWords>& options)
{
    const int words = application::RESWRK(2000000000, 0, 0, 1, 0, 0);
    hosper::IntBlock block;
    if (words > 0 && hosper::ALOINT(words, block) == 0) {
        // The budget allowed it, the memory did not: say how much was asked.
        renumbering::OPTMSG(-19);
        zantip::MSGTXT(std::to_string(4 * std::int64_t{words}));
        zantip::MSGUSE(2);
    } else {
        std::span<int> work(block.data(), block.size());
        int bandwidth_before = 0;
        int bandwidth_after = 0;
        int profile_before = 0;
        int profile_after = 0;
        int status = 0;
        renumbering::OPTGPS(2, kOptionWords, options, 1, words, work, bandwidth_before, bandwidth_after, profile_before,
                            profile_after, status);
    }
    hosper::FREINT(block);
    application::RESWRK(-words, 0, 0, 1, 0, 0);
}

enum class Next { Method, Done };

// OPTIONS: prompts 125, 126, 5405 and 5406, then the driver. END at 125 or
// 126 goes back to the method prompt.
Next options_path()
{
    std::array<int, kOptionWords> options{};
    const int quantity = application::ask_alternative(application::prompt::kOptimizeOption);
    if (vestul::TRMNAT())
        return Next::Done;
    if (quantity == 3)
        return Next::Method;
    options[5] = quantity == 2 ? 1 : 0;
    options[6] = 1;
    const int source = application::ask_alternative(application::prompt::kConnectivityOption);
    if (vestul::TRMNAT())
        return Next::Done;
    if (source == 3)
        return Next::Method;
    options[7] = source == 2 ? 3 : 0;
    if (source == 2) {
        application::QBXMSG(application::msg::kDisjointConnectivity);
        zantip::MSGUSE(1);
    }
    if (!ask_bounded(-5405, 1, 1, 2147483647, options[9]))
        return Next::Done;
    if (!ask_bounded(-5406, 100, 0, 100, options[11]))
        return Next::Done;
    application::QBXMSG(application::msg::kBePatient);
    zantip::MSGUSE(0);
    run_driver(options);
    return Next::Done;
}

}  // namespace

void renumbering::OPTICM()
{
    std::int32_t kept_type = -1;
    std::int32_t kept_index = -1;
    int ierr = 0;
    pg::WHCSEL(kept_type, kept_index, ierr);

    std::int32_t type = 0;
    if (!ask_superelement(type))
        return;

    bool made_current = false;
    for (;;) {
        const int method = application::ask_alternative(application::prompt::kOptimizeOptionWithOptions);
        if (vestul::TRMNAT() || method == 4 || method == 0)
            break;
        pg::CURSEL(type, 0, ierr);
        made_current = true;
        if (method == 1 || method == 2) {
            int status = 0;
            OPTELM(method == 1 ? 0 : 1, 1, kStampLimit, status);
            break;
        }
        if (options_path() == Next::Done)
            break;
    }
    if (made_current)
        pg::CURSEL(kept_type, kept_index, ierr);
}
