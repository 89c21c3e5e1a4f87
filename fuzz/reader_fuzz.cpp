// Fuzzes the reader driver: any bytes behind a valid IDENT card are read as
// the interface file of superelement 5 into a model, which is then deleted.
// A stop of the program (system error) ends the run as a finding.

#include "interfacefile/interfacefile.h"

#include "application/application.h"
#include "application/state.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFileUnit = 61;
constexpr int kModelUnit = 62;
constexpr int kQuietUnit = 63;

std::string folder() { return "/tmp/qubrix_reader_fuzz_" + std::to_string(::getpid()) + "/"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    platform::OpenRequest quiet{"/dev/null", platform::Disposition::Old};
    platform::open_unit(kQuietUnit, quiet);
    int nstars = 5;
    int mstaru = 4;
    zantip::ZANTIP(kQuietUnit, nstars, mstaru);
    application::DEFSET();
    application::detail::start_model_store();
    ::mkdir(folder().c_str(), 0700);
    int iostat = 0;
    jurvak::OPNDIR(kModelUnit, folder(), "M", ".MOD", "UNKNOWN", 16384, iostat);
    std::string maker;
    int version = 0;
    int ierr = 0;
    pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = folder() + "T5.FEM";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "IDENT     1.00000000E+00  5.00000000E+00  3.00000000E+00  0.00000000E+00\n";
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    int ierr = 0;
    pg::NEWSEL(5, 0, ierr);
    pg::CURSEL(5, 0, ierr);
    pg::NODDST(0);
    int iostat = 0;
    jurvak::OPNINP(kFileUnit, "", path, "", "OLD", "FORMATTED", iostat);
    int read_good = 0;
    int fatal = 0;
    interfacefile::RSUPEL(11, 0.001F, kFileUnit, 5, 1, read_good, fatal);
    jurvak::CLSINP(kFileUnit, iostat);
    pg::DELSEL(5, 0, ierr);
    return 0;
}
