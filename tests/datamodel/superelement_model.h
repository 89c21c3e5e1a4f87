#pragma once
// A test model with one superelement directory made current and every
// data-type of this program defined in it, plus plain nodes and elements
// made word by word for the records that refer to them.

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"
#include "store/dorvel.h"

#include "tests/datamodel/model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class SuperelementModel : public TestModel {
public:
    SuperelementModel()
    {
        int ierr = 0;
        directory = dorvel::NEWDIR(kUnit, -1, pg::kSuperelementDirectoryId, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(pg::make_current(directory), 0);
        pg::state().current_directory = directory;
        pg::NTPALL(ierr);
        EXPECT_EQ(ierr, 0);
    }

    // A node whose pointer words are all none.
    static pg::Ptr node() { return record(pg::DataType::Node, pg::layout::node::Size, {}); }

    // A basic element (kind 2) with n nodes, or a superelement element
    // (kind 1), pointer words none.
    static pg::Ptr basic_element(int n = 2)
    {
        namespace e = pg::layout::element;
        return record(pg::DataType::Element, e::basic::FixedSize + n, {{e::Kind, 2}});
    }
    static pg::Ptr superelement_element()
    {
        namespace e = pg::layout::element;
        return record(pg::DataType::Element, e::superelement::Size, {{e::Kind, 1}});
    }

    // Live instances of a data-type in the current directory.
    static int live(pg::DataType type)
    {
        int count = 0;
        dorvel::ANTDAT(pg::number(type), count);
        return count;
    }

    // Data words first .. last of an instance.
    static std::vector<std::int32_t> words(pg::DataType type, pg::Ptr p, int first, int last)
    {
        const pg::View view(type, p);
        std::vector<std::int32_t> out;
        for (int w = first; w <= last; ++w)
            out.push_back(view.geti(w));
        return out;
    }

    int directory = -1;

private:
    struct Word {
        int word;
        std::int32_t value;
    };
    static pg::Ptr record(pg::DataType type, int size, std::initializer_list<Word> set)
    {
        int ierr = 0;
        const pg::Ptr p(dorvel::NEWDAT(pg::number(type), size, ierr));
        EXPECT_EQ(ierr, 0);
        pg::View view(type, p);
        for (int w = 0; w < size; ++w)
            view.puti(w, -1);
        for (const Word& s : set)
            view.puti(s.word, s.value);
        return p;
    }
};
