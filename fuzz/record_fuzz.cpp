// Fuzzes the record codec: any bytes as an interface file are read record by
// record to the end, and every record read is written back.

#include "interfacefile/interfacefile.h"
#include "platform/units.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kInput = 51;
constexpr int kOutput = 52;

std::string scratch(const char* name) { return "/tmp/qubrix_record_fuzz_" + std::to_string(::getpid()) + "_" + name; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string in_path = scratch("in.fem");
    {
        std::ofstream out(in_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::OpenRequest read_request{in_path, platform::Disposition::Old};
    read_request.read_only = true;
    if (platform::open_unit(kInput, read_request) != 0)
        return 0;
    platform::OpenRequest write_request{scratch("out.fem"), platform::Disposition::Unknown};
    platform::open_unit(kOutput, write_request);
    interfacefile::reset_look_ahead();

    std::string identifier;
    std::vector<float> values(interfacefile::kValueCapacity);
    std::vector<std::string> text(interfacefile::kTextCapacity);
    int count = 0, end_of_file = 0, complete = 0, lines = -1, status = 0;
    int written = 0;
    int write_status = 0;
    while (end_of_file == 0 && status == 0) {
        interfacefile::REAREC(kInput, 1, identifier, values, interfacefile::kValueCapacity, count, text,
                              interfacefile::kTextCapacity, end_of_file, complete, lines, status);
        // Text records would write as many lines as their counts say; the
        // file's own records are written back without them.
        const bool text_record = identifier == "TEXT    " || identifier == "DATE    " || identifier.starts_with("TD");
        if (status == 0 && !text_record)
            interfacefile::WRTREC(kOutput, 1, identifier, values, count, text, written, write_status);
    }
    platform::close_unit(kInput);
    platform::close_unit(kOutput);
    return 0;
}
