/*
 * Implements the graphics interface by delegation: every override passes its arguments unchanged
 * to one wrapped side and returns that side's result. The wrapped side is either created and owned
 * here or borrowed from the caller. A derived class replaces single calls and can still reach the
 * wrapped side through the protected accessor.
 */
#pragma once
// A graphics side that hands every call to another one, by default the
// application's own default side. A test derives from it and overrides only
// the calls it records or answers itself.

#include "application/graphics.h"
#include "application/state.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace support {

// Forwarding goes one way. When the wrapped side calls its own methods, those calls do not come
// back to overrides in a derived class, so a test sees only calls made on this object.
class ForwardingGraphics : public application::GraphicsSide {
public:
    // Relies on owned_ being declared before inner_, as members are initialised in declaration
    // order. Swapping the two declarations would dereference the pointer before it is set.
    ForwardingGraphics() : owned_(application::detail::make_default_graphics()), inner_(*owned_) {}
    // Borrows the given side and leaves owned_ empty, so the caller must keep that side alive as
    // long as this object.
    explicit ForwardingGraphics(application::GraphicsSide& inner) : inner_(inner) {}

    void KIRO() override { inner_.KIRO(); }
    void CLSDEV(int d) override { inner_.CLSDEV(d); }
    void DEFEYE(std::span<const float, 3> e) override { inner_.DEFEYE(e); }
    // The spans and references reach the wrapped side as they are, so whatever it writes lands
    // directly in the caller's storage.
    void DEVLST(std::string_view k, std::span<std::string> n, std::span<int> m, int x, int& c, int& s) override
    {
        inner_.DEVLST(k, n, m, x, c, s);
    }
    std::string listed_display_name(int d) override { return inner_.listed_display_name(d); }
    float GSYSIZ(int i) override { return inner_.GSYSIZ(i); }
    int IGDEV() override { return inner_.IGDEV(); }
    void INIPIC(int d, std::span<const float, 3> e, std::span<const int> c, std::span<const int> s, int u,
                std::span<const float> z, int v) override
    {
        inner_.INIPIC(d, e, c, s, u, z, v);
    }
    void KRIORI(std::span<std::string> n, int& c, int& d, int m) override { inner_.KRIORI(n, c, d, m); }
    void KRISIZ(std::span<std::string> n, int& c, int& d, int m) override { inner_.KRISIZ(n, c, d, m); }
    // The callback arrives by value and is moved on. An override that also wants to keep it must
    // copy it before forwarding.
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
    void INIDEV() override { inner_.INIDEV(); }
    int IGRSC() override { return inner_.IGRSC(); }
    int IGNVP() override { return inner_.IGNVP(); }
    // The radius and centre arguments are references to the caller's data too, so an override can
    // forward first and then read or change the answer.
    void GSPHRE(int n, float& r, std::span<float, 3> c) override { inner_.GSPHRE(n, r, c); }
    void SCLTRN(float r, std::span<const float, 3> c, int n) override { inner_.SCLTRN(r, c, n); }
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
    void SELBOX(std::int32_t t, float& r, std::span<float, 3> c, int& e) override { inner_.SELBOX(t, r, c, e); }
    void SELDSP(std::int32_t t, std::int32_t i, std::int32_t x) override { inner_.SELDSP(t, i, x); }
    void TRFDSP(std::span<const float, 12> m) override { inner_.TRFDSP(m); }
    void DRWDSP(int e, int k, int n) override { inner_.DRWDSP(e, k, n); }

protected:
    // Lets an override record a call and then pass it on. Calling the same method on this object
    // instead would enter the override again without end.
    application::GraphicsSide& inner() { return inner_; }

private:
    std::unique_ptr<application::GraphicsSide> owned_;  // the default side, when none was given
    // Stays bound to the same side for the object's whole life, whether that side is owned or
    // borrowed.
    application::GraphicsSide& inner_;
};

}  // namespace support
