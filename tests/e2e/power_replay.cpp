// What a power loss could leave of a run's files, from the trace fault_shim
// recorded (QUBRIX_FAULT_TRACE):
//
//   power_replay TRACE count                      the number of changes traced
//   power_replay TRACE SNAPSHOT OUT POINT MODE    the working folder as the
//                                                 first POINT changes left it
//
// SNAPSHOT is a copy of the working folder made before the run; OUT, an
// empty folder, receives every file at its name. The names change in the
// order traced (the program syncs a folder after each name it changes);
// a file's bytes are what MODE says of the writes after its last sync:
//
//   all     every write reached the disk
//   synced  none did: the file is as it was at its last sync
//   zeros   none did, but the file's length did: the bytes since are zeros
//   last    as zeros, with only the last of those writes on the disk
//
// Exit code 0, or 2 with a message for a trace it cannot read.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Write {
    long long offset = 0;
    std::string bytes;
};

struct File {
    std::string data;    // every change applied
    std::string synced;  // as the last sync left it
    std::optional<Write> last_write;  // the last write since that sync
};

struct Change {
    char kind = 0;
    std::string a;  // a name, or an inode
    std::string b;  // a second name
    long long offset = 0;
    std::string bytes;
};

[[noreturn]] void refuse(const std::string& why)
{
    std::cerr << "power_replay: " << why << '\n';
    std::exit(2);
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        refuse("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void apply_write(std::string& data, long long offset, const std::string& bytes)
{
    const auto end = static_cast<std::size_t>(offset) + bytes.size();
    if (data.size() < end)
        data.resize(end, '\0');
    data.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 6)
        refuse("usage: power_replay TRACE count | TRACE SNAPSHOT OUT POINT MODE");
    const std::string trace = read_all(argv[1]);
    std::vector<Change> initial;
    std::vector<Change> changes;
    for (std::size_t at = 0; at < trace.size();) {
        const std::size_t end = trace.find('\n', at);
        if (end == std::string::npos)
            refuse("a line of the trace without its end");
        std::istringstream line(trace.substr(at, end - at));
        at = end + 1;
        Change change;
        line >> change.kind;
        switch (change.kind) {
        case 'W': {
            long long size = 0;
            line >> change.a >> change.offset >> size;
            if (size < 0 || at + static_cast<std::size_t>(size) > trace.size())
                refuse("a write's bytes cut short");
            change.bytes = trace.substr(at, static_cast<std::size_t>(size));
            at += static_cast<std::size_t>(size);
            break;
        }
        case 'T':
            line >> change.a >> change.offset;
            break;
        case 'S':
        case 'U':
            line >> change.a;
            break;
        case 'I':
        case 'C':
        case 'R':
        case 'L':
            line >> change.a >> change.b;
            break;
        default:
            refuse(std::string("an unknown change ") + change.kind);
        }
        (change.kind == 'I' ? initial : changes).push_back(change);
    }
    if (argc == 3) {
        std::cout << changes.size() << '\n';
        return 0;
    }
    const std::string snapshot = argv[2];
    const std::string out = argv[3];
    const auto point = static_cast<std::size_t>(std::atoll(argv[4]));
    const std::string mode = argv[5];
    if (mode != "all" && mode != "synced" && mode != "zeros" && mode != "last")
        refuse("an unknown mode " + mode);

    std::map<std::string, File> files;           // by inode
    std::map<std::string, std::string> names;    // name -> inode
    for (const Change& c : initial) {
        // Files the snapshot does not hold (the run's own output) are not
        // part of the state.
        if (!std::ifstream(snapshot + "/" + c.a))
            continue;
        File& file = files[c.b];
        file.data = read_all(snapshot + "/" + c.a);
        file.synced = file.data;
        names[c.a] = c.b;
    }
    for (std::size_t k = 0; k < point && k < changes.size(); ++k) {
        const Change& c = changes[k];
        switch (c.kind) {
        case 'W':
            if (auto it = files.find(c.a); it != files.end()) {
                apply_write(it->second.data, c.offset, c.bytes);
                it->second.last_write = Write{c.offset, c.bytes};
            }
            break;
        case 'T':
            if (auto it = files.find(c.a); it != files.end())
                it->second.data.resize(static_cast<std::size_t>(c.offset), '\0');
            break;
        case 'S':
            if (auto it = files.find(c.a); it != files.end()) {
                it->second.synced = it->second.data;
                it->second.last_write.reset();
            }
            break;
        case 'C':
            files[c.b] = File{};
            names[c.a] = c.b;
            break;
        case 'R':
            if (auto it = names.find(c.a); it != names.end()) {
                names[c.b] = it->second;
                names.erase(c.a);
            }
            break;
        case 'L':
            if (auto it = names.find(c.a); it != names.end())
                names[c.b] = it->second;
            break;
        case 'U':
            names.erase(c.a);
            break;
        default:
            break;
        }
    }
    for (const auto& [name, inode] : names) {
        const File& file = files[inode];
        std::string bytes = file.data;
        if (mode != "all") {
            bytes = file.synced;
            if (mode != "synced")
                bytes.resize(file.data.size(), '\0');
            if (mode == "last" && file.last_write)
                apply_write(bytes, file.last_write->offset, file.last_write->bytes);
            if (mode == "last")
                bytes.resize(file.data.size(), '\0');
        }
        std::ofstream(out + "/" + name, std::ios::binary) << bytes;
    }
    return 0;
}
