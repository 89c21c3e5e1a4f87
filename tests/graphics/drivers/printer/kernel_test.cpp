// The driver behind the kernel: a picture drawn through the kernel's routines
// is printed when the device is released, and a missing printer is an error
// the application's hook can lower, never the end of the run.

#include "tests/graphics/drivers/printer/fixture.h"
#include "tests/graphics/kernel/fixture.h"

namespace {

class PrinterThroughKernelTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        prntest::application();
        kiroprn::reset_for_tests();
        platform::install_shell(std::make_unique<platform::RecordingShell>());
        kiro::set_driver(prntest::kCode, kiroprn::DRV006);
        kiroprn::set_call_log(&calls);
    }
    void TearDown() override
    {
        kiroprn::reset_for_tests();  // the Qt driver, above the kernel the fixture resets
        KernelTest::TearDown();
    }

    std::vector<std::string> calls;
};

TEST_F(PrinterThroughKernelTest, APictureIsPrintedWhenTheDeviceIsReleased)
{
    kiroprn::TestOutput output;
    output.folder = folder;
    kiroprn::set_test_output(output);
    kiro::NITDEV(prntest::kCode);
    ASSERT_EQ(kiro::current_device_code(), prntest::kCode);
    kiro::BGNPIC(1);
    kiro::COTIND(2);
    kiro::LINE(0.1f, 0.5f, 0);
    kiro::LINE(0.9f, 0.5f, 1);
    kiro::ENDPIC();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end job 1"), 0) << "the job ends with the page";
    kiro::RLSDEV(prntest::kCode);
    EXPECT_TRUE(codes().empty()) << testing::PrintToString(codes());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end job 1"), 1);
    EXPECT_EQ(calls.back(), "close");
    EXPECT_TRUE(std::filesystem::exists(folder / "job-1.pdf")) << testing::PrintToString(calls);
    EXPECT_FALSE(std::filesystem::exists(folder / "job-2.pdf"));
}

TEST_F(PrinterThroughKernelTest, WithoutAPrinterTheOpenRaisesAnErrorTheHookMayLower)
{
    kiroprn::TestOutput none;
    none.printer = false;
    kiroprn::set_test_output(none);
    // As the picture module's hook does: severities up to 3 are lowered,
    // anything above ends the run.
    kiro::set_error_hook([this](kiro::ErrorRecord& record) {
        errors.push_back(record);
        if (record[3] <= 3)
            record[3] = 1;
    });
    kiro::NITDEV(prntest::kCode);
    EXPECT_EQ(codes(), std::vector<int>{233});
    EXPECT_EQ(kiro::current_device_code(), -1);
}

}  // namespace
