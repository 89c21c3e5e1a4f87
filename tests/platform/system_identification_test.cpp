/*
 * Pins down the text and numbers that describe the host: functions that take a string are fed
 * fixed ones through case tables, while the live host is checked by bounds alone, since its values
 * differ between machines.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

TEST(IdentificationTest, MapsTheMachineToAProcessorNumber)
{
    struct Case {
        std::string machine;
        int type;
    };
    const Case cases[] = {
        {"x86_64", 8664}, {"i686", 586}, {"i386", 586}, {"aarch64", 43620}, {"riscv64", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::processor_type_of(c.machine), c.type) << c.machine;
}

TEST(IdentificationTest, WritesTheKernelReleaseInTheFixedPattern)
{
    struct Case {
        std::string release;
        std::string text;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", "Linux 6.1 [0]"},
        {"5.15.133.1-microsoft-standard-WSL2", "Linux 5.15 [133]"},
        {"4.19", "Linux 4.19 [0]"},
        {"6", "Linux 6.0 [0]"},
        {"", "Linux 0.0 [0]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::os_version_text_of(c.release), c.text) << c.release;
    // The running kernel is unknown here, so the prefix alone is checked; rfind with position 0
    // can match at the start and nowhere else.
    EXPECT_EQ(platform::os_version_text().rfind("Linux ", 0), 0u);
}

TEST(IdentificationTest, ComputerNameFitsItsFieldAndClocksRun)
{
    EXPECT_LE(platform::computer_name().size(), 49u);
    EXPECT_GT(platform::wall_clock_seconds(), 1'600'000'000);
    const double before = platform::cpu_seconds();
    // volatile keeps the loop from being optimised away, so that processor time is really spent
    // before the second reading.
    volatile double sink = 0;
    for (int i = 0; i < 2'000'000; ++i)
        sink = sink + i;
    EXPECT_GE(platform::cpu_seconds(), before);
}
