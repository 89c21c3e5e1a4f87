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
//   SPACE     out           success: the largest number of WORK words needed;
//                           codes 10, 110, 111: further words needed; else -1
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
//     reverse, else PERMUT when strictly better than the reverse, else the
//     reverse.
//  3. WORK holds the ordering list, then three level-structure slots of
//     AVAILB = (WRKLEN - NUMBRD + 1) / 3 words, NUMBRD being the component's
//     first position; a level structure of c vertices in d levels takes
//     c + d + 1 words. SPACE on success is the largest of 2N and, over the
//     components, 3N + NUMBRD - 1, 3c + 3d + NUMBRD + 2, 3N + 2d + 1 and
//     3d + 2N + NUMBRD - 1.
//
// Error codes. Below 100 the input is not a consistent graph; from 100 up WORK
// is too short.
//    1  a negative DEGREE entry, a list outside CONNEC or a neighbour outside 1..N
//    3  the two ends of the pseudo-diameter disagree on its length
//    4  an end vertex is not in its end level of the combined structure
//   10  WRKLEN below 2N
//   13  a search from a candidate end does not reach exactly the component
//  101  fewer than N words for each of the three level-structure slots
//  102  WRKLEN below the level-structure need of the component
//  110  the first level structure of a component does not fit its slot
//  111  a candidate's level structure does not fit its slot

#include <span>

namespace renumbering {

// --- Renumbering ----------------------------------------------------------
void GPSKCA(int n, std::span<int> degree, std::span<const int> rstart, std::span<const int> connec,
            int optpro, int wrklen, std::span<int> permut, std::span<int> work, int& bandwd,
            int& profil, int& error, int& space);  // GPS or Gibbs-King ordering, kept only when better

}  // namespace renumbering
