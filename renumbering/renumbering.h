#pragma once
// Node renumbering: the Gibbs-Poole-Stockmeyer (bandwidth) and Gibbs-King
// (profile) orderings of an undirected graph given as adjacency lists.
//
// Every array is indexed from 1 in the routine's terms: the entry for vertex i
// is at span index i-1, and the values stored in RSTART, CONNEC, PERMUT and the
// ordering list in WORK are 1-based positions and vertex numbers.
//
//   argument  direction     content
//   N         in            number of vertices
//   DEGREE    in, restored  neighbour count of each vertex; never negative. Every
//                           entry is non-negative again on return, also after an
//                           error (a negative entry comes back as its magnitude)
//   RSTART    in            CONNEC position of each vertex's first neighbour
//   CONNEC    in            neighbours of vertex i: CONNEC(RSTART(i)) ..
//                           CONNEC(RSTART(i)+DEGREE(i)-1); symmetric lists
//   OPTPRO    in            nonzero: reduce the profile; zero: the bandwidth
//   WRKLEN    in            words of WORK the routine may use; a WRKLEN beyond
//                           WORK's size counts as that size
//   PERMUT    in, out       in: the number of each vertex in the numbering to beat;
//                           out: its number in the returned numbering
//   WORK      scratch, out  on success WORK(1..N) lists the vertices in the order
//                           of the newly computed numbering (reversed when the
//                           reversed numbering is returned)
//   BANDWD    out           bandwidth of the returned numbering, -1 after an error
//   PROFIL    out           profile of the returned numbering, -1 after an error;
//                           a profile beyond 2^31-1 is reported as 2^31-1
//   ERROR     out           0 or a code below
//   SPACE     out           success: the work space the run needed; after an
//                           error the figure the table below gives
//
// Row value of vertex i under numbering p: max(0, max over neighbours j of
// p(i) - p(j)). Bandwidth = largest row value, profile = sum of row values.
//
// Rules the code keeps:
//  1. Vertices without neighbours come first, in index order; then each
//     component, starting with the one holding the lowest index of the
//     smallest positive degree.
//  2. The returned numbering is never worse than PERMUT's in the measure asked
//     for: bandwidth keeps PERMUT only when it is strictly better; profile
//     returns the new numbering when it is not worse than PERMUT's or its own
//     reverse, else the reverse when not worse than PERMUT's, else PERMUT.
//  3. All storage is WORK, laid out per component as the published algorithm
//     lays it out (NUMBRD the component's first position in the ordering
//     list): three slots of AVAIL = (WRKLEN - NUMBRD + 1) / 3 words for the
//     level structures (c vertices and d+1 level starts each); then two
//     level-number vectors of N words at the two ends, with the level counts
//     and the reduced graph's parts between them; then the level lists and
//     the numbering's queues. The same WRKLEN gives the same ERROR and SPACE.
//  4. SPACE grows to at least 2N, NUMBRD + 3N - 1, NUMBRD + 3(c + d + 1) - 1,
//     NUMBRD + 2N + 3d - 1 and 3N + 2d + 1 per component, to NUMBRD - 1 + the
//     words the combination used, and in the profile numbering to WRKLEN less
//     the smallest gap its queues left.
//
// Error codes and SPACE. Below 100 the input is not a consistent graph
// (SPACE -1 unless noted); from 100 up WORK is too short.
//    1  a negative DEGREE entry, a list outside CONNEC or a neighbour outside 1..N
//    2  no start vertex while vertices remain    3, 4  the layout does not fit
//   10  WRKLEN below 2N; SPACE = 2N - WRKLEN
//   11  an empty last level    12, 13  a search reaches other vertices than the component's
//   20  the slots overlap      30-35  the combination's counts or parts are wrong (SPACE as reached)
//   40, 41  a vertex levelled twice, a level overflows
//   51-56, 61-64  inconsistencies met while numbering (61-63: SPACE as reached)
//   70, 71  a vertex left unnumbered
//  101  AVAIL below N
//  102  WRKLEN below NUMBRD + 2N + 3d - 1 or 3N + 2d + 1
//  110  the first level structure of a component overruns its slot; SPACE the
//       published estimate 3((r)d/NLEFT + r) of further words, r the vertices
//       not yet reached
//  111  a candidate's level structure overruns its slot; SPACE as for 110
//  120  AVAIL below N when moving the structures; SPACE 3(N - AVAIL)
//  130, 131  no room for the reduced graph's parts (SPACE as reached)
//  160  the profile numbering's queues overrun; SPACE the vertices left in
//       the level being numbered and the next
//  200  the command was ended (its abort test): PERMUT is left as it came

#include <cstdint>
#include <span>

namespace renumbering {

// --- Renumbering ----------------------------------------------------------
void GPSKCA(int n, std::span<int> degree, std::span<const int> rstart, std::span<const int> connec, int optpro,
            int wrklen, std::span<int> permut, std::span<int> work, int& bandwd, int& profil, int& error,
            int& space);  // GPS or Gibbs-King ordering, kept only when better

// --- The renumbering driver over the current superelement -------------------
// The option record GPSOPT (word k at span index k-1; only the first
// option_count words are touched):
//    1 out  number of nodes N
//    2 out  largest vertex degree (after a full row: the row length MAXDEG)
//    3 out  work words used                 4 out  GPSKCA error of the last pass
//    5 out  GPSKCA space of the last pass   6 in   1 profile, else bandwidth
//    7 in   starting numbering: 1 model-file order, else the current numbers
//    8 in   3 lower-level elements, else the superelement's own elements
//    9 out  lower-level element nodes without a node in the assembly
//   10 in   passes at most                  11 out improving passes applied
//   12 in   fill-ratio limit in percent     13 out fill factor in percent
// Input words are read only when method is neither 0 (bandwidth) nor 1
// (profile). WORK is laid out as: node list (N), DEGREE (N), RSTART (N+1),
// PERMUT (N), CONNEC (MAXDEG rows of N), then GPSKCA's work.
//
// Rules the code keeps:
//  1. The starting numbering lives in PERMUT only: the model's internal
//     numbers change only when a pass improves on it, and each applied pass
//     writes the numbers by vertex, never by a number an earlier pass set.
//  2. Sizes and the fill factor are computed in 64 bits.
//  3. A superelement without nodes is reported and nothing runs.
// Status: 0; -1 row length of 1 or less; -2 a row overflows; -3 less than 3N
// words for GPSKCA; -4 GPSKCA short of work; -5 GPSKCA input error; -6 no
// nodes; -7 fill factor above the limit.
void OPTGPS(int method, int option_count, std::span<int> gpsopt, int report, int wrklen, std::span<int> work,
            int& bandwidth_before, int& bandwidth_after, int& profile_before, int& profile_after, int& status);
// Connects every pair of distinct nonzero vertices of the list; error -2
// (and the build stops) when a row of fixed length is full.
void GPSCLQ(int n, int maxdeg, int count, std::span<const int> list, std::span<int> degree, std::span<const int> rstart,
            std::span<int> connec, int& error);
// Bandwidth and profile of the numbering in which vertex i has number i,
// without the diagonal.
void GPSBWP(int n, std::span<const int> degree, std::span<const int> rstart, std::span<const int> connec,
            std::int64_t& bandwidth, std::int64_t& profile);
// Moves the neighbour rows down to close the gaps where a row's old and new
// places do not overlap.
void GPSCMP(int n, std::span<const int> degree, std::span<int> rstart, std::span<int> connec);

// --- The in-core element-based optimiser --------------------------------------
// Nodes are neighbours when they share an element. Super nodes (a boundary
// code above 2) come after the ordinary nodes of their connected part.
// Arrays: element starts (B+1, 1-based positions into the node lists), the
// element node lists (A internal node numbers), super-node marks (N),
// new numbers (N, out: the new number of the node with internal number i).
//
// Measures count the diagonal: bandwidth 1 + the largest row value, profile
// N + the sum of the row values.
void OPTMEA(int n, std::span<const int> element_starts, std::span<const int> element_nodes,
            std::span<const int> numbers, std::int64_t& bandwidth, std::int64_t& profile);
// Sloan's profile ordering. Status 0; -1 method work shorter than 6N+A+2;
// -2 a stamp limit of 1 or less.
void OPTPRF(int b, int n, int a, int stamp_limit, std::span<const int> element_starts,
            std::span<const int> element_nodes, std::span<const int> super, std::span<int> new_numbers,
            std::int64_t work_length, std::int64_t& profile_before, std::int64_t& profile_after, int& status);
// The element-graph Gibbs-Poole-Stockmeyer ordering. criterion 0 keeps a
// numbering whose bandwidth is not larger, else one whose profile is not
// larger. Status 0; -1 method work shorter than 9N+A+2; -2 a stamp limit of
// 1 or less; -3 an inconsistency met while numbering.
void OPTBND(int b, int n, int a, int stamp_limit, std::span<const int> element_starts,
            std::span<const int> element_nodes, std::span<const int> super, std::span<int> new_numbers,
            std::int64_t work_length, int criterion, std::int64_t& profile_before, std::int64_t& profile_after,
            std::int64_t& bandwidth_before, std::int64_t& bandwidth_after, int& status);
// Renumbers the current superelement: method 0 bandwidth, 1 profile. Status
// 0; -3 memory refused or not had; -7 profile method failed; -8 bandwidth
// method failed. The model is renumbered only when the profile got smaller.
void OPTELM(int method, int report, int stamp_limit, int& status);
void OPTMSG(int number);  // the optimiser's message (negative number) into the message buffer

// --- The OPTIMIZE command ------------------------------------------------------
void OPTICM();  // the dialogue; the chosen engine reports its own result

}  // namespace renumbering
