#pragma once
// Numbered records: the data-types whose search key 1 is a record's number
// (sections, materials, boundary conditions, transformations, eccentricities,
// hinges, load cases). Every family creates, finds, takes the n-th and counts
// its records through these; included by datamodel/*.cpp only.

#include "datamodel/pg.h"

#include <cstdint>
#include <string_view>

namespace pg::numbered {

// The record with that number in the current directory, or none.
Ptr find(DataType type, std::int32_t number);

// The n-th record in ascending number order (n from 1), or none.
Ptr nth(DataType type, int n);

// Live records of the data-type in the current directory.
int count(DataType type);

// A new record of `words` data words. A number other than 0 that a record
// already has gives none and ierr = `duplicate`, and nothing is made. A
// store failure goes to the error exit with the routine's name, so only a
// full directory (-12) comes back. The caller writes the words and then
// keys the record with set_number.
Ptr create(DataType type, std::int32_t number, int words, int duplicate, std::string_view routine, int& ierr);

// Makes `number` the record's search key 1.
void set_number(DataType type, Ptr record, std::int32_t number);

}  // namespace pg::numbered
