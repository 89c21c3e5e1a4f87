// A program that starts like the real one, opens its model and then meets a
// broken invariant: the system-error stop must save the model through the
// windup once and end with exit code 1.
//
//   windup_driver <qualifiers>              the stop after the model opened
//   windup_driver FAIL-IN-SAVE <qualifiers> the stop is raised again while
//                                           the windup saves
//   windup_driver BEFORE-OPEN <qualifiers>  the stop before any model opened

#include "application/application.h"
#include "application/graphics.h"
#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The graphics side with a current-device inquiry that stops the program,
// as a device lost while saving would.
class FailingDevice final : public application::GraphicsSide {
public:
    explicit FailingDevice(application::GraphicsSide& inner) : inner_(inner) {}
    int IGDEV() override
    {
        if (armed) {
            zantip::MSGPUT("NO CURRENT DEVICE");
            zantip::SYSERR("IGDEV");
        }
        return inner_.IGDEV();
    }
    void KIRO() override { inner_.KIRO(); }
    void CLSDEV(int d) override { inner_.CLSDEV(d); }
    void DEFEYE(std::span<const float, 3> e) override { inner_.DEFEYE(e); }
    void DEVLST(std::string_view k, std::span<std::string> n, std::span<int> m, int x, int& c, int& s) override
    {
        inner_.DEVLST(k, n, m, x, c, s);
    }
    float GSYSIZ(int i) override { return inner_.GSYSIZ(i); }
    void INIPIC(int d, std::span<const float, 3> e, std::span<const int> c, std::span<const int> s, int u,
                std::span<const float> z, int v) override
    {
        inner_.INIPIC(d, e, c, s, u, z, v);
    }
    void KRIORI(std::span<std::string> n, int& c, int& d, int m) override { inner_.KRIORI(n, c, d, m); }
    void KRISIZ(std::span<std::string> n, int& c, int& d, int m) override { inner_.KRISIZ(n, c, d, m); }
    void PWVBTN(std::function<void()> r) override { inner_.PWVBTN(std::move(r)); }
    void ADDLST(std::string_view c, std::string_view n) override { inner_.ADDLST(c, n); }
    void DELLST(std::string_view c, std::string_view n) override { inner_.DELLST(c, n); }
    void PCKSWT(int c, int on) override { inner_.PCKSWT(c, on); }
    void PCKTXT(int m, std::string_view b, std::string_view a) override { inner_.PCKTXT(m, b, a); }
    void SETDEV(int d) override { inner_.SETDEV(d); }
    void SETPAP(std::string_view o, std::string_view s) override { inner_.SETPAP(o, s); }
    void SETPCL(int c) override { inner_.SETPCL(c); }
    void SETPRG(std::string_view n, std::string_view v) override { inner_.SETPRG(n, v); }
    void SETRSC(int r) override { inner_.SETRSC(r); }
    void SETVPT(std::span<const float> e, int u, int v) override { inner_.SETVPT(e, u, v); }
    void ANNSYM(int m) override { inner_.ANNSYM(m); }
    void CLRDLD() override { inner_.CLRDLD(); }
    void DEFBTN() override { inner_.DEFBTN(); }
    void DISPCM(int& d) override { inner_.DISPCM(d); }
    void NITDSP() override { inner_.NITDSP(); }
    void PCKINT(int o) override { inner_.PCKINT(o); }
    void PCKSET(int& s) override { inner_.PCKSET(s); }
    void PRGBAR(std::string_view t, int& c, int n, int m, int& mode) override { inner_.PRGBAR(t, c, n, m, mode); }
    void PLOTCM(int& d) override { inner_.PLOTCM(d); }
    void QBXSEG(int& g) override { inner_.QBXSEG(g); }
    void QBXSPL() override { inner_.QBXSPL(); }
    void ROTACM(int m, int& r) override { inner_.ROTACM(m, r); }
    void SETDSP(int m) override { inner_.SETDSP(m); }
    void ZOOMCM(int m, int& z) override { inner_.ZOOMCM(m, z); }
    void RDWMOD() override { inner_.RDWMOD(); }
    void INIDEV() override { inner_.INIDEV(); }
    int IGRSC() override { return inner_.IGRSC(); }
    int IGNVP() override { return inner_.IGNVP(); }
    void GSPHRE(int n, float& r, std::span<float, 3> c) override { inner_.GSPHRE(n, r, c); }
    void SCLTRN(float r, std::span<const float, 3> c, int n) override { inner_.SCLTRN(r, c, n); }
    void SELBOX(std::int32_t t, float& r, std::span<float, 3> c, int& e) override { inner_.SELBOX(t, r, c, e); }
    void SELDSP(std::int32_t t, std::int32_t i, std::int32_t x) override { inner_.SELDSP(t, i, x); }
    void TRFDSP(std::span<const float, 12> m) override { inner_.TRFDSP(m); }
    void DRWDSP(int e, int k, int n) override { inner_.DRWDSP(e, k, n); }

    bool armed = false;

private:
    application::GraphicsSide& inner_;
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    std::string mode;
    if (!words.empty() && (words.front() == "FAIL-IN-SAVE" || words.front() == "BEFORE-OPEN")) {
        mode = words.front();
        words.erase(words.begin());
    }

    application::REGMOD();
    const std::string command_line = application::program_command_line("QUBRIX", " " + jurvak::ArgWordsToCmdLine(words));
    if (vestul::StartShell(0, "QUBRIX", command_line, 0) != 0)
        zantip::EXITRN(application::kExitFailed);
    application::INIAPP();
    FailingDevice device(application::graphics());
    application::set_graphics_side(&device);

    std::string name, description, version, information, remark, date;
    application::APPVRS(name, description, version, information, remark, date);
    int done = 0;
    jurvak::BGNRUN(name, description, version, information, remark, date, "NONE", done);
    if (mode != "BEFORE-OPEN") {
        int status = 0;
        application::OPNMOD(status);
        if (status != 0)
            zantip::EXITRN(application::kExitFailed);
    }
    device.armed = mode == "FAIL-IN-SAVE";
    zantip::MSGPUT(" INVARIANT BROKEN ON PURPOSE");
    zantip::SYSERR("DRIVER");
}
