#pragma once
// State of the interface-file module; included by interfacefile/*.cpp only.

#include "interfacefile/interfacefile.h"

#include "datamodel/pg.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace interfacefile::detail {

// The identifier card of the next record, held between calls of REAREC.
struct LookAhead {
    std::string identifier = std::string(8, ' ');
    std::array<float, 4> values = {1.0F, 1.0F, 1.0F, 1.0F};
};

struct State {
    LookAhead look_ahead;
    std::string line;  // the line buffer of REAREC, kept to save allocations
};

State& state();

// --- One READ of one file ------------------------------------------------------
// The current record with the reader arguments of the driver, shared by
// every record reader; lives for one call of RSUPEL.
struct Reading {
    int unit = 0;
    std::int32_t type = 0;      // the superelement type read
    float tolerance = 0.0F;     // unit-vector tolerance, real setting 202
    std::string identifier;
    std::vector<float> values = std::vector<float>(kValueCapacity);
    int count = 0;
    std::vector<std::string> text = std::vector<std::string>(kTextCapacity, std::string(kLineWidth, ' '));
    int end_of_file = 0;
    int complete = 1;
    int lines = -1;
    int status = 0;   // an I/O status, or a data-model failure that ends the reading
    int node_counter = 0;
    std::map<std::int32_t, pg::Ptr> sets;      // set reference number -> set
    std::map<std::int32_t, pg::Ptr> elements;  // the file's internal element number -> the element made

    void next();  // REAREC into this record
    float value(int field) const { return values[static_cast<std::size_t>(field - 1)]; }  // from 1
};

// Messages of the readers: the message with its fields, at a level (-1 the
// default level).
void say(int number, int level = -1);
void say_integer(int number, std::int32_t value, int level = -1);
// Field `field` (from 1) of the record as an integer: false after rejecting
// the card with message 14 (the record is shorter) or 18 (not an integer).
bool integer_field(const Reading& r, int field, std::string_view name, std::int32_t& value, int& good);
// Message 18 "ILLEGAL VALUE OF" with a name and a value; rejects the card.
void illegal_value(std::string_view name, std::int32_t value, int& good);
// Message 14 unless the record has `fields` values; rejects the card.
bool enough_fields(const Reading& r, int fields, int& good, int level = -1);
// The next part of a record longer than the reader's capacity. false with
// the card rejected (messages 2, 21), or with r.status set (message 51).
bool next_part(Reading& r, int& good);

// --- Record readers: each sets good to 1, or to 0 when it rejects the card;
// a data-model failure goes into r.status and ends the reading.
void RGNODE(Reading& r, int& good);  // GNODE, pass 1
void RGCOOR(Reading& r, int& good);  // GCOORD, pass 3
void RBNDOF(Reading& r, int& good);  // BNDOF, pass 3
void RBNTRC(Reading& r, int& good);  // BNTRCOS, pass 1
void RBNBCD(Reading& r, int& good);  // BNBCD, pass 3
void RBLDEP(Reading& r, int& good);  // BLDEP, pass 4
void RGELM1(Reading& r, int& good);  // GELMNT1, pass 3
void RGELR1(Reading& r, int& good);  // GELREF1, pass 4
void RLOAD(Reading& r, int& good);   // every load record: the load case's marker
void RSETDF(Reading& r, int& good);  // GSETMEMB, pass 3
void RSETNM(Reading& r, int& good);  // TDSETNAM, pass 4
void RSETMB(Reading& r, int& good);  // GSETMEMB, pass 4

}  // namespace interfacefile::detail
