#pragma once
// Element-type table (module FELQUA): the fixed facts about the element
// types of the family's interface files.
//
//   type          entry   notes
//   1 .. 70       type    only the types whose exists flag is set
//   100 .. 163    71      a solid of 21 + popcount(type - 100) nodes that
//                         uses the side sequences of type 20
//
// Dimension: 0 point, 1 line, 2 surface, 3 solid, -1 for type 70. A caller
// that loops over the sides of a type takes the count from ELNSID and tests
// the status of ELBNSD: every side 1 .. ELNSID of a surface or solid has its
// nodes filled in.

#include <span>
#include <string>

namespace felqua {

// --- Look-ups ------------------------------------------------------------
void ELTYIX(int type, int& istat);                  // 0 when the type exists, -1 otherwise
void ELDIMN(int type, int& dimension, int& istat);  // dimension; 0 with status -1 for an unknown type
void ELFAMI(int type, int& family, int& istat);     // element-family code; 0 with status -1
void ELNNOD(int type, int& nodes, int& istat);      // number of nodes; 0 with status -1
void ELTYBS(int type, int& base);                   // base type; left unchanged for types without one
void ELNSID(int type, int& sides);                  // number of sides, 0 for points, lines and unknown types
void ELTLOK(int type, int& index, int& istat);      // table entry (1 .. 71); 0 with status -1
void ELSIDT(int type, int& faces, int& istat);      // faces of a solid; 0 with status -2 when none

// --- Sides ---------------------------------------------------------------
// The local nodes (1-based) of one side into nodes[0 .. count-1]; nodes must
// hold at least 8. Status 1 for points and lines (count = their node count,
// nodes untouched), -1 for an unknown type. A solid side that the table lacks
// stops the program.
void ELBNSD(int type, int side, int& count, std::span<int> nodes, int& istat);

// --- Version record ------------------------------------------------------
void FELVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);

}  // namespace felqua
