#pragma once
// A model file in a fresh temporary folder, opened on the store with one
// directory made current, in which a test declares the data-types it uses.
// The file can be saved, closed and opened again.

#include "tests/datamodel/stops.h"

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class ModelFile {
public:
    static constexpr int kUnit = 21;

    // A pool below the store's usual minimum makes buffers change under the
    // data model, so that pins and pool indices are put to the test.
    explicit ModelFile(int buffers = dorvel::kMinimumBuffers) : buffers_(buffers)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qubrix-datamodel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder";
        dir_ = pattern;
        // The data model and the store only: the messages and the stop seam
        // a test sets up before its model file stay armed.
        pg::reset_for_tests();
        dorvel::reset_for_tests();
        dorvel::set_pool_size_for_tests(buffers);
        dorvel::IFILST(4, 4, 4, 4, 4, 8);
        EXPECT_EQ(open(platform::Disposition::New), 0);
        int ierr = 0;
        dorvel::NITFIL(kUnit, -1, ierr);
        EXPECT_EQ(ierr, 0);
        directory_ = dorvel::NEWDIR(kUnit, -1, pg::kSuperelementDirectoryId, ierr);
        EXPECT_EQ(ierr, 0);
        make_current();
    }

    // The directory's record, which the data model knows as the current
    // superelement's.
    int directory() const { return directory_; }

    ~ModelFile()
    {
        pg::reset_for_tests();
        dorvel::reset_for_tests();
        platform::close_unit(kUnit);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;

    // Declares a data-type with length word and own pointer (and, when asked,
    // link words and search-keys) in the current directory.
    static void declare(pg::DataType type, int links = 0, int keys = 0)
    {
        int ierr = 0;
        dorvel::NEWTYP(pg::number(type), 2, 1, 1, links, 0, keys, 0, ierr);
        EXPECT_EQ(ierr, 0);
    }

    // Saves and closes the file, starts the store afresh and opens it again
    // with the same directory current; the data model's state is reset too,
    // but for the program switches.
    void reopen()
    {
        dorvel::SAVFIL();
        dorvel::CLSFIL(kUnit, -1);
        platform::close_unit(kUnit);
        const auto switches = pg::state().switches;
        pg::reset_for_tests();
        pg::state().switches = switches;
        dorvel::reset_for_tests();
        dorvel::set_pool_size_for_tests(buffers_);
        dorvel::IFILST(4, 4, 4, 4, 4, 8);
        EXPECT_EQ(open(platform::Disposition::Old), 0);
        make_current();
    }

    // Live instances of a data-type in the current directory.
    static int live(pg::DataType type)
    {
        int count = 0;
        dorvel::ANTDAT(pg::number(type), count);
        return count;
    }

private:
    int open(platform::Disposition disposition) const
    {
        platform::OpenRequest r;
        r.path = (dir_ / "MODEL.MOD").string();
        r.disposition = disposition;
        r.access = platform::Access::Direct;
        r.form = platform::Form::Unformatted;
        r.record_length = dorvel::kBytesPerRecord;
        return platform::open_unit(kUnit, r);
    }

    void make_current() const
    {
        int identifier = 0, previous = 0, next = 0, ierr = 0;
        dorvel::CURDIR(kUnit, -1, directory_, identifier, previous, next, ierr);
        EXPECT_EQ(ierr, 0);
        pg::state().current_directory = directory_;
    }

    int buffers_;
    std::filesystem::path dir_;
    int directory_ = -1;
};

// The elements linked to a node, in the order of its ring of links.
inline std::vector<std::int32_t> linked_elements(pg::Ptr node)
{
    std::int32_t count = 0;
    pg::GNODID(node, pg::lidata::ElementCount, count);
    std::vector<std::int32_t> elements;
    for (int i = 1; i <= count; ++i) {
        pg::Ptr e;
        pg::GNODIP(node, i, pg::lip::LinkedElement, e);
        elements.push_back(e.value);
    }
    return elements;
}
