#include "foundation/numbers/fortran.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// One row takes a descriptor through parse_edit and put. The length of the text is also the length
// of the field, so the blanks on both sides are part of the expectation: G10.3 of 3.14159 has two
// in front and four behind, where an exponent would stand.
struct WriteCase {
    // Written without the parentheses, which the test adds. A scale such as 2P moves the point of
    // an E field and corrects the exponent: 0.5 in 2PE12.4 is 50.000E-02, with two digits before
    // the point and one decimal fewer than the 4 asked for. With -1P a zero comes in behind the
    // point instead, 0.0500E+01.
    const char* edit;  // the edit descriptor, as in a FORMAT statement
    // The sign of a zero counts: -0.0 in F5.2 is -0.00. Rounding works on the stored double and
    // not on the decimal typed here, so 0.995, whose double lies just below it, gives .99 in F3.2.
    double value;
    // The zero before the point is optional and goes first when room is short: 0.5 is 0.50 in F5.2
    // but .50 in F3.2. The minus is not optional, so -0.5 fills F3.2 with stars. An exponent of
    // three digits pushes out its letter, as in 0.1000+101.
    const char* text;  // what gfortran 12 writes for it
};

// Written by gfortran 12 for the same edit descriptors and values; the
// values are chosen to reach the leading-zero, rounding, form-choice and
// overflow rules, and avoid exact decimal ties.
const WriteCase kWriteCases[] = {
    {"F3.2", 0.0, ".00"},
    {"F3.2", -0.0, "***"},
    {"F3.2", 0.5, ".50"},
    {"F3.2", -0.5, "***"},
    {"F3.2", 3.14159, "***"},
    {"F3.2", -0.001, "***"},
    {"F3.2", 0.099996, ".10"},
    {"F3.2", 99.96, "***"},
    {"F3.2", 0.995, ".99"},
    {"F3.2", 2500001.0, "***"},
    {"F3.2", 1.0e100, "***"},
    {"F3.2", 1.0e-100, ".00"},
    {"F3.2", -7.25e22, "***"},
    {"F5.2", 0.0, " 0.00"},
    {"F5.2", -0.0, "-0.00"},
    {"F5.2", 0.5, " 0.50"},
    {"F5.2", -0.5, "-0.50"},
    {"F5.2", 3.14159, " 3.14"},
    {"F5.2", -0.001, "-0.00"},
    {"F5.2", 0.099996, " 0.10"},
    {"F5.2", 99.96, "99.96"},
    {"F5.2", 0.995, " 0.99"},
    {"F5.2", 2500001.0, "*****"},
    {"F5.2", 1.0e100, "*****"},
    {"F5.2", 1.0e-100, " 0.00"},
    {"F5.2", -7.25e22, "*****"},
    {"F8.3", 0.0, "   0.000"},
    {"F8.3", -0.0, "  -0.000"},
    {"F8.3", 0.5, "   0.500"},
    {"F8.3", -0.5, "  -0.500"},
    {"F8.3", 3.14159, "   3.142"},
    {"F8.3", -0.001, "  -0.001"},
    {"F8.3", 0.099996, "   0.100"},
    {"F8.3", 99.96, "  99.960"},
    {"F8.3", 0.995, "   0.995"},
    {"F8.3", 2500001.0, "********"},
    {"F8.3", 1.0e100, "********"},
    {"F8.3", 1.0e-100, "   0.000"},
    {"F8.3", -7.25e22, "********"},
    {"F4.0", 0.0, "  0."},
    {"F4.0", -0.0, " -0."},
    {"F4.0", 0.5, "  0."},
    {"F4.0", -0.5, " -0."},
    {"F4.0", 3.14159, "  3."},
    {"F4.0", -0.001, " -0."},
    {"F4.0", 0.099996, "  0."},
    {"F4.0", 99.96, "100."},
    {"F4.0", 0.995, "  1."},
    {"F4.0", 2500001.0, "****"},
    {"F4.0", 1.0e100, "****"},
    {"F4.0", 1.0e-100, "  0."},
    {"F4.0", -7.25e22, "****"},
    {"F2.0", 0.0, "0."},
    {"F2.0", -0.0, "**"},
    {"F2.0", 0.5, "0."},
    {"F2.0", -0.5, "**"},
    {"F2.0", 3.14159, "3."},
    {"F2.0", -0.001, "**"},
    {"F2.0", 0.099996, "0."},
    {"F2.0", 99.96, "**"},
    {"F2.0", 0.995, "1."},
    {"F2.0", 2500001.0, "**"},
    {"F2.0", 1.0e100, "**"},
    {"F2.0", 1.0e-100, "0."},
    {"F2.0", -7.25e22, "**"},
    {"F3.1", 0.0, "0.0"},
    {"F3.1", -0.0, "-.0"},
    {"F3.1", 0.5, "0.5"},
    {"F3.1", -0.5, "-.5"},
    {"F3.1", 3.14159, "3.1"},
    {"F3.1", -0.001, "-.0"},
    {"F3.1", 0.099996, "0.1"},
    {"F3.1", 99.96, "***"},
    {"F3.1", 0.995, "1.0"},
    {"F3.1", 2500001.0, "***"},
    {"F3.1", 1.0e100, "***"},
    {"F3.1", 1.0e-100, "0.0"},
    {"F3.1", -7.25e22, "***"},
    {"F20.10", 0.0, "        0.0000000000"},
    {"F20.10", -0.0, "       -0.0000000000"},
    {"F20.10", 0.5, "        0.5000000000"},
    {"F20.10", -0.5, "       -0.5000000000"},
    {"F20.10", 3.14159, "        3.1415900000"},
    {"F20.10", -0.001, "       -0.0010000000"},
    {"F20.10", 0.099996, "        0.0999960000"},
    {"F20.10", 99.96, "       99.9600000000"},
    {"F20.10", 0.995, "        0.9950000000"},
    {"F20.10", 2500001.0, "  2500001.0000000000"},
    {"F20.10", 1.0e100, "********************"},
    {"F20.10", 1.0e-100, "        0.0000000000"},
    {"F20.10", -7.25e22, "********************"},
    {"E10.4", 0.0, "0.0000E+00"},
    {"E10.4", -0.0, "-.0000E+00"},
    {"E10.4", 0.5, "0.5000E+00"},
    {"E10.4", -0.5, "-.5000E+00"},
    {"E10.4", 3.14159, "0.3142E+01"},
    {"E10.4", -0.001, "-.1000E-02"},
    {"E10.4", 0.099996, "0.1000E+00"},
    {"E10.4", 99.96, "0.9996E+02"},
    {"E10.4", 0.995, "0.9950E+00"},
    {"E10.4", 2500001.0, "0.2500E+07"},
    {"E10.4", 1.0e100, "0.1000+101"},
    {"E10.4", 1.0e-100, "0.1000E-99"},
    {"E10.4", -7.25e22, "-.7250E+23"},
    {"E9.4", 0.0, ".0000E+00"},
    {"E9.4", -0.0, "*********"},
    {"E9.4", 0.5, ".5000E+00"},
    {"E9.4", -0.5, "*********"},
    {"E9.4", 3.14159, ".3142E+01"},
    {"E9.4", -0.001, "*********"},
    {"E9.4", 0.099996, ".1000E+00"},
    {"E9.4", 99.96, ".9996E+02"},
    {"E9.4", 0.995, ".9950E+00"},
    {"E9.4", 2500001.0, ".2500E+07"},
    {"E9.4", 1.0e100, ".1000+101"},
    {"E9.4", 1.0e-100, ".1000E-99"},
    {"E9.4", -7.25e22, "*********"},
    {"E8.1", 0.0, " 0.0E+00"},
    {"E8.1", -0.0, "-0.0E+00"},
    {"E8.1", 0.5, " 0.5E+00"},
    {"E8.1", -0.5, "-0.5E+00"},
    {"E8.1", 3.14159, " 0.3E+01"},
    {"E8.1", -0.001, "-0.1E-02"},
    {"E8.1", 0.099996, " 0.1E+00"},
    {"E8.1", 99.96, " 0.1E+03"},
    {"E8.1", 0.995, " 0.1E+01"},
    {"E8.1", 2500001.0, " 0.3E+07"},
    {"E8.1", 1.0e100, " 0.1+101"},
    {"E8.1", 1.0e-100, " 0.1E-99"},
    {"E8.1", -7.25e22, "-0.7E+23"},
    {"E7.1", 0.0, "0.0E+00"},
    {"E7.1", -0.0, "-.0E+00"},
    {"E7.1", 0.5, "0.5E+00"},
    {"E7.1", -0.5, "-.5E+00"},
    {"E7.1", 3.14159, "0.3E+01"},
    {"E7.1", -0.001, "-.1E-02"},
    {"E7.1", 0.099996, "0.1E+00"},
    {"E7.1", 99.96, "0.1E+03"},
    {"E7.1", 0.995, "0.1E+01"},
    {"E7.1", 2500001.0, "0.3E+07"},
    {"E7.1", 1.0e100, "0.1+101"},
    {"E7.1", 1.0e-100, "0.1E-99"},
    {"E7.1", -7.25e22, "-.7E+23"},
    {"E12.4", 0.0, "  0.0000E+00"},
    {"E12.4", -0.0, " -0.0000E+00"},
    {"E12.4", 0.5, "  0.5000E+00"},
    {"E12.4", -0.5, " -0.5000E+00"},
    {"E12.4", 3.14159, "  0.3142E+01"},
    {"E12.4", -0.001, " -0.1000E-02"},
    {"E12.4", 0.099996, "  0.1000E+00"},
    {"E12.4", 99.96, "  0.9996E+02"},
    {"E12.4", 0.995, "  0.9950E+00"},
    {"E12.4", 2500001.0, "  0.2500E+07"},
    {"E12.4", 1.0e100, "  0.1000+101"},
    {"E12.4", 1.0e-100, "  0.1000E-99"},
    {"E12.4", -7.25e22, " -0.7250E+23"},
    {"1PE16.6", 0.0, "    0.000000E+00"},
    {"1PE16.6", -0.0, "   -0.000000E+00"},
    {"1PE16.6", 0.5, "    5.000000E-01"},
    {"1PE16.6", -0.5, "   -5.000000E-01"},
    {"1PE16.6", 3.14159, "    3.141590E+00"},
    {"1PE16.6", -0.001, "   -1.000000E-03"},
    {"1PE16.6", 0.099996, "    9.999600E-02"},
    {"1PE16.6", 99.96, "    9.996000E+01"},
    {"1PE16.6", 0.995, "    9.950000E-01"},
    {"1PE16.6", 2500001.0, "    2.500001E+06"},
    {"1PE16.6", 1.0e100, "    1.000000+100"},
    {"1PE16.6", 1.0e-100, "    1.000000-100"},
    {"1PE16.6", -7.25e22, "   -7.250000E+22"},
    {"1PE10.3", 0.0, " 0.000E+00"},
    {"1PE10.3", -0.0, "-0.000E+00"},
    {"1PE10.3", 0.5, " 5.000E-01"},
    {"1PE10.3", -0.5, "-5.000E-01"},
    {"1PE10.3", 3.14159, " 3.142E+00"},
    {"1PE10.3", -0.001, "-1.000E-03"},
    {"1PE10.3", 0.099996, " 1.000E-01"},
    {"1PE10.3", 99.96, " 9.996E+01"},
    {"1PE10.3", 0.995, " 9.950E-01"},
    {"1PE10.3", 2500001.0, " 2.500E+06"},
    {"1PE10.3", 1.0e100, " 1.000+100"},
    {"1PE10.3", 1.0e-100, " 1.000-100"},
    {"1PE10.3", -7.25e22, "-7.250E+22"},
    {"1PE9.3", 0.0, "0.000E+00"},
    {"1PE9.3", -0.0, "*********"},
    {"1PE9.3", 0.5, "5.000E-01"},
    {"1PE9.3", -0.5, "*********"},
    {"1PE9.3", 3.14159, "3.142E+00"},
    {"1PE9.3", -0.001, "*********"},
    {"1PE9.3", 0.099996, "1.000E-01"},
    {"1PE9.3", 99.96, "9.996E+01"},
    {"1PE9.3", 0.995, "9.950E-01"},
    {"1PE9.3", 2500001.0, "2.500E+06"},
    {"1PE9.3", 1.0e100, "1.000+100"},
    {"1PE9.3", 1.0e-100, "1.000-100"},
    {"1PE9.3", -7.25e22, "*********"},
    {"1PE7.1", 0.0, "0.0E+00"},
    {"1PE7.1", -0.0, "*******"},
    {"1PE7.1", 0.5, "5.0E-01"},
    {"1PE7.1", -0.5, "*******"},
    {"1PE7.1", 3.14159, "3.1E+00"},
    {"1PE7.1", -0.001, "*******"},
    {"1PE7.1", 0.099996, "1.0E-01"},
    {"1PE7.1", 99.96, "1.0E+02"},
    {"1PE7.1", 0.995, "9.9E-01"},
    {"1PE7.1", 2500001.0, "2.5E+06"},
    {"1PE7.1", 1.0e100, "1.0+100"},
    {"1PE7.1", 1.0e-100, "1.0-100"},
    {"1PE7.1", -7.25e22, "*******"},
    {"2PE12.4", 0.0, "  00.000E+00"},
    {"2PE12.4", -0.0, " -00.000E+00"},
    {"2PE12.4", 0.5, "  50.000E-02"},
    {"2PE12.4", -0.5, " -50.000E-02"},
    {"2PE12.4", 3.14159, "  31.416E-01"},
    {"2PE12.4", -0.001, " -10.000E-04"},
    {"2PE12.4", 0.099996, "  99.996E-03"},
    {"2PE12.4", 99.96, "  99.960E+00"},
    {"2PE12.4", 0.995, "  99.500E-02"},
    {"2PE12.4", 2500001.0, "  25.000E+05"},
    {"2PE12.4", 1.0e100, "  10.000E+99"},
    {"2PE12.4", 1.0e-100, "  10.000-101"},
    {"2PE12.4", -7.25e22, " -72.500E+21"},
    {"-1PE12.4", 0.0, "  0.0000E+00"},
    {"-1PE12.4", -0.0, " -0.0000E+00"},
    {"-1PE12.4", 0.5, "  0.0500E+01"},
    {"-1PE12.4", -0.5, " -0.0500E+01"},
    {"-1PE12.4", 3.14159, "  0.0314E+02"},
    {"-1PE12.4", -0.001, " -0.0100E-01"},
    {"-1PE12.4", 0.099996, "  0.0100E+01"},
    {"-1PE12.4", 99.96, "  0.0100E+04"},
    {"-1PE12.4", 0.995, "  0.0995E+01"},
    {"-1PE12.4", 2500001.0, "  0.0250E+08"},
    {"-1PE12.4", 1.0e100, "  0.0100+102"},
    {"-1PE12.4", 1.0e-100, "  0.0100E-98"},
    {"-1PE12.4", -7.25e22, " -0.0725E+24"},
    {"1PE10.0", 0.0, "    0.E+00"},
    {"1PE10.0", -0.0, "   -0.E+00"},
    {"1PE10.0", 0.5, "    5.E-01"},
    {"1PE10.0", -0.5, "   -5.E-01"},
    {"1PE10.0", 3.14159, "    3.E+00"},
    {"1PE10.0", -0.001, "   -1.E-03"},
    {"1PE10.0", 0.099996, "    1.E-01"},
    {"1PE10.0", 99.96, "    1.E+02"},
    {"1PE10.0", 0.995, "    1.E+00"},
    {"1PE10.0", 2500001.0, "    3.E+06"},
    {"1PE10.0", 1.0e100, "    1.+100"},
    {"1PE10.0", 1.0e-100, "    1.-100"},
    {"1PE10.0", -7.25e22, "   -7.E+22"},
    {"G10.3", 0.0, "  0.00    "},
    {"G10.3", -0.0, " -0.00    "},
    {"G10.3", 0.5, " 0.500    "},
    {"G10.3", -0.5, "-0.500    "},
    {"G10.3", 3.14159, "  3.14    "},
    {"G10.3", -0.001, "-0.100E-02"},
    {"G10.3", 0.099996, " 0.100    "},
    {"G10.3", 99.96, "  100.    "},
    {"G10.3", 0.995, " 0.995    "},
    {"G10.3", 2500001.0, " 0.250E+07"},
    {"G10.3", 1.0e100, " 0.100+101"},
    {"G10.3", 1.0e-100, " 0.100E-99"},
    {"G10.3", -7.25e22, "-0.725E+23"},
    {"G9.2", 0.0, "  0.0    "},
    {"G9.2", -0.0, " -0.0    "},
    {"G9.2", 0.5, " 0.50    "},
    {"G9.2", -0.5, "-0.50    "},
    {"G9.2", 3.14159, "  3.1    "},
    {"G9.2", -0.001, "-0.10E-02"},
    {"G9.2", 0.099996, " 0.10    "},
    {"G9.2", 99.96, " 0.10E+03"},
    {"G9.2", 0.995, "  1.0    "},
    {"G9.2", 2500001.0, " 0.25E+07"},
    {"G9.2", 1.0e100, " 0.10+101"},
    {"G9.2", 1.0e-100, " 0.10E-99"},
    {"G9.2", -7.25e22, "-0.73E+23"},
    {"G8.1", 0.0, "  0.    "},
    {"G8.1", -0.0, " -0.    "},
    {"G8.1", 0.5, " 0.5    "},
    {"G8.1", -0.5, "-0.5    "},
    {"G8.1", 3.14159, "  3.    "},
    {"G8.1", -0.001, "-0.1E-02"},
    {"G8.1", 0.099996, " 0.1    "},
    {"G8.1", 99.96, " 0.1E+03"},
    {"G8.1", 0.995, "  1.    "},
    {"G8.1", 2500001.0, " 0.3E+07"},
    {"G8.1", 1.0e100, " 0.1+101"},
    {"G8.1", 1.0e-100, " 0.1E-99"},
    {"G8.1", -7.25e22, "-0.7E+23"},
    {"G5.1", 0.0, "*****"},
    {"G5.1", -0.0, "*****"},
    {"G5.1", 0.5, "*****"},
    {"G5.1", -0.5, "*****"},
    {"G5.1", 3.14159, "*****"},
    {"G5.1", -0.001, "*****"},
    {"G5.1", 0.099996, "*****"},
    {"G5.1", 99.96, "*****"},
    {"G5.1", 0.995, "*****"},
    {"G5.1", 2500001.0, "*****"},
    {"G5.1", 1.0e100, "*****"},
    {"G5.1", 1.0e-100, "*****"},
    {"G5.1", -7.25e22, "*****"},
    {"1PG12.5", 0.0, "  0.0000    "},
    {"1PG12.5", -0.0, " -0.0000    "},
    {"1PG12.5", 0.5, " 0.50000    "},
    {"1PG12.5", -0.5, "-0.50000    "},
    {"1PG12.5", 3.14159, "  3.1416    "},
    {"1PG12.5", -0.001, "-1.00000E-03"},
    {"1PG12.5", 0.099996, " 9.99960E-02"},
    {"1PG12.5", 99.96, "  99.960    "},
    {"1PG12.5", 0.995, " 0.99500    "},
    {"1PG12.5", 2500001.0, " 2.50000E+06"},
    {"1PG12.5", 1.0e100, " 1.00000+100"},
    {"1PG12.5", 1.0e-100, " 1.00000-100"},
    {"1PG12.5", -7.25e22, "-7.25000E+22"},
    {"1PG14.6", 0.0, "   0.00000    "},
    {"1PG14.6", -0.0, "  -0.00000    "},
    {"1PG14.6", 0.5, "  0.500000    "},
    {"1PG14.6", -0.5, " -0.500000    "},
    {"1PG14.6", 3.14159, "   3.14159    "},
    {"1PG14.6", -0.001, " -1.000000E-03"},
    {"1PG14.6", 0.099996, "  9.999600E-02"},
    {"1PG14.6", 99.96, "   99.9600    "},
    {"1PG14.6", 0.995, "  0.995000    "},
    {"1PG14.6", 2500001.0, "  2.500001E+06"},
    {"1PG14.6", 1.0e100, "  1.000000+100"},
    {"1PG14.6", 1.0e-100, "  1.000000-100"},
    {"1PG14.6", -7.25e22, " -7.250000E+22"},
    {"1PG24.6", 0.0, "             0.00000    "},
    {"1PG24.6", -0.0, "            -0.00000    "},
    {"1PG24.6", 0.5, "            0.500000    "},
    {"1PG24.6", -0.5, "           -0.500000    "},
    {"1PG24.6", 3.14159, "             3.14159    "},
    {"1PG24.6", -0.001, "           -1.000000E-03"},
    {"1PG24.6", 0.099996, "            9.999600E-02"},
    {"1PG24.6", 99.96, "             99.9600    "},
    {"1PG24.6", 0.995, "            0.995000    "},
    {"1PG24.6", 2500001.0, "            2.500001E+06"},
    {"1PG24.6", 1.0e100, "            1.000000+100"},
    {"1PG24.6", 1.0e-100, "            1.000000-100"},
    {"1PG24.6", -7.25e22, "           -7.250000E+22"},
    {"2PG14.5", 0.0, "    0.0000    "},
    {"2PG14.5", -0.0, "   -0.0000    "},
    {"2PG14.5", 0.5, "   0.50000    "},
    {"2PG14.5", -0.5, "  -0.50000    "},
    {"2PG14.5", 3.14159, "    3.1416    "},
    {"2PG14.5", -0.001, "  -10.0000E-04"},
    {"2PG14.5", 0.099996, "   99.9960E-03"},
    {"2PG14.5", 99.96, "    99.960    "},
    {"2PG14.5", 0.995, "   0.99500    "},
    {"2PG14.5", 2500001.0, "   25.0000E+05"},
    {"2PG14.5", 1.0e100, "   10.0000E+99"},
    {"2PG14.5", 1.0e-100, "   10.0000-101"},
    {"2PG14.5", -7.25e22, "  -72.5000E+21"},
    {"1PG10.0", 0.0, "    0.E+00"},
    {"1PG10.0", -0.0, "   -0.E+00"},
    {"1PG10.0", 0.5, "    5.E-01"},
    {"1PG10.0", -0.5, "   -5.E-01"},
    {"1PG10.0", 3.14159, "    3.E+00"},
    {"1PG10.0", -0.001, "   -1.E-03"},
    {"1PG10.0", 0.099996, "    1.E-01"},
    {"1PG10.0", 99.96, "    1.E+02"},
    {"1PG10.0", 0.995, "    1.E+00"},
    {"1PG10.0", 2500001.0, "    3.E+06"},
    {"1PG10.0", 1.0e100, "    1.+100"},
    {"1PG10.0", 1.0e-100, "    1.-100"},
    {"1PG10.0", -7.25e22, "   -7.E+22"},
};

}  // namespace

TEST(FortranWriteTest, MatchesWhatAFortranCompilerWrites)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(testing::Message() << c.edit << " of " << c.value);
        fortran::Edit edit;
        // A failed parse ends the test here, as put would have no valid Edit to work with.
        ASSERT_TRUE(fortran::parse_edit(std::string("(") + c.edit + ")", edit));
        // put must write the whole field, blanks included. The question marks make a skipped
        // column visible, where a field of blanks would hide it.
        std::string field(std::string_view(c.text).size(), '?');
        const bool fitted = fortran::put(field, edit, c.value);
        EXPECT_EQ(field, c.text);
        // put answers false exactly when it had to write stars: 99.96 in F4.0 is `100.` and fits,
        // in F2.0 it does not.
        EXPECT_EQ(fitted, field.find('*') == std::string::npos);
    }
}

TEST(FortranWriteTest, IntegersAreRightJustifiedOrStarred)
{
    struct Case {
        int w;
        std::int64_t value;
        const char* text;
    };
    // The sign takes a column, so -99 fits in three and -100 does not. The smallest 64-bit integer
    // has no positive counterpart, so its digits cannot be found by negating it first; with its
    // minus it takes exactly 20 columns.
    const Case cases[] = {
        {1, 0, "0"},
        {1, -7, "*"},
        {3, -99, "-99"},
        {3, -100, "***"},
        {5, 12345, "12345"},
        {11, -2147483647, "-2147483647"},
        {20, std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {0, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "I" << c.w << " of " << c.value);
        EXPECT_EQ(fortran::I(c.w, c.value), c.text);
    }
}

// Neither kind of value has a text of its own here, whatever the width. That agrees with the
// reading side, where read_real refuses `inf` and `nan`.
TEST(FortranWriteTest, NanAndInfinityFillTheFieldWithStars)
{
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    for (double value : specials) {
        EXPECT_EQ(fortran::F(8, 2, value), "********");
        EXPECT_EQ(fortran::E(10, 3, value), "**********");
        EXPECT_EQ(fortran::G(12, 5, value, 1), "************");
    }
}

TEST(FortranWriteTest, ImpossibleDescriptorsGiveStarsInsteadOfGarbage)
{
    // Without a scale an E field has all its digits behind the point, so zero decimals leave none.
    // A scale of 1 puts one digit in front, which is why the table can have 1PE10.0.
    EXPECT_EQ(fortran::E(10, 0, 1.0), "**********");       // no significant digit left
    EXPECT_EQ(fortran::E(12, 3, 1.0, 5), "************");  // scale beyond d+1
    // Four decimals take all four columns, even with the leading zero left out.
    EXPECT_EQ(fortran::F(4, 4, 0.5), "****");              // no room for the point
    // The double nearest to 1e-320 is a little smaller, about 9.99989e-321. Four digits round it
    // up to 1.000e-320, which the unscaled form writes with the next higher exponent.
    EXPECT_EQ(fortran::E(12, 4, 1e-320), "  0.1000-319");  // a denormal, rounded up
    EXPECT_EQ(fortran::G(3, 1, 5.0), "***");               // fixed form needs 4 blanks
}

TEST(FortranWriteTest, TextAndBlanks)
{
    // A short text moves to the right end of its field, while a text that is too long keeps its
    // left part and gets no stars, unlike a number.
    EXPECT_EQ(fortran::A(6, "ABC"), "   ABC");
    EXPECT_EQ(fortran::A(2, "ABC"), "AB");
    EXPECT_EQ(fortran::X(3), "   ");
    std::string line = "abcdef";
    // Blanks go into the given span only: it covers b and c, and the letters on both sides must
    // survive.
    fortran::put_x(std::span<char>(line).subspan(1, 2));
    EXPECT_EQ(line, "a  def");
}

// Blanks and lower case are accepted and the letter comes back in upper case, so `1p, g 12 . 5`
// reads as G, 12, 5 with scale 1. The parentheses are required, and nothing may follow the closing
// one. F needs its decimals, a width of 0 or 99999 is refused, and so is a scale on F, where
// Fortran would change the printed number itself and not just its form.
TEST(FortranEditTest, ReadsOneRealOrIntegerDescriptor)
{
    struct Case {
        const char* format;
        bool ok;
        char letter;
        int width;
        int decimals;
        int scale;
    };
    // clang-format off
    const Case cases[] = {
        {"(1PE16.6)", true, 'E', 16, 6, 1},
        {"( 1p, g 12 . 5 )", true, 'G', 12, 5, 1},
        {"(-2PE12.4)", true, 'E', 12, 4, -2},
        {"(F8.3)", true, 'F', 8, 3, 0},
        {"(I5)", true, 'I', 5, 0, 0},
        {"(F8)", false, 0, 0, 0, 0},
        {"F8.3", false, 0, 0, 0, 0},
        {"(1PF8.3)", false, 0, 0, 0, 0},
        {"(A8)", false, 0, 0, 0, 0},
        {"(E0.3)", false, 0, 0, 0, 0},
        {"(F8.3) X", false, 0, 0, 0, 0},
        {"(F99999.3)", false, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        fortran::Edit edit;
        ASSERT_EQ(fortran::parse_edit(c.format, edit), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(edit.letter, c.letter);
        EXPECT_EQ(edit.width, c.width);
        EXPECT_EQ(edit.decimals, c.decimals);
        EXPECT_EQ(edit.scale, c.scale);
    }
}

// Blanks count for nothing, even inside a number, so ` 1 2 5 ` is 125 and an all-blank field is 0.
// D means the same as E, and a signed exponent needs no letter at all: `1.5+3` is 1500. A value
// too small for a double becomes 0, whereas one too large is an error and stands in the next test.
TEST(FortranReadTest, ReadsFortranNumericFields)
{
    struct Case {
        const char* field;
        // Decimals assumed when the field has no point: 12345 with 2 is 123.45, while `5.` stays
        // 5. An exponent is applied on top, so `123e1` with 2 is 1.23 times 10, or 12.3.
        int implied;
        // Compared exactly, so the nearest double is required. 9007199254740993 is 2**53 + 1,
        // halfway between two doubles, and goes to the even one, 9007199254740992.
        double value;
    };
    // Values as gfortran 12 reads the same fields with Fw.d.
    const Case cases[] = {
        {"", 0, 0.0},
        {"     ", 3, 0.0},
        {" 1.5+3", 0, 1500.0},
        {"1.5-03", 0, 1.5e-3},
        {" 1.5d2 ", 0, 150.0},
        {" 1.5 E 3", 0, 1500.0},
        {" -.5-2 ", 0, -5e-3},
        {" 1 2 5 ", 0, 125.0},
        {" 12345 ", 2, 123.45},
        {" 123e1 ", 2, 12.3},
        {" -5", 2, -0.05},
        {" 1 2 3 4", 2, 12.34},
        {"5.", 2, 5.0},
        {" -12345D1", 3, -123.45},
        {"   -  3.25  D  +  1 ", 0, -32.5},
        {"0.000000000000000000000000000000000123", 0, 1.23e-34},
        {"123456789012345678901234567890", 0, 1.2345678901234568e29},
        {"9007199254740993", 0, 9007199254740992.0},
        {"1.7976931348623157e308", 0, 1.7976931348623157e308},
        {"4.9e-324", 0, 4.9e-324},
        {"1e-999", 0, 0.0},
        {"  1.00000000E+00", 0, 1.0},
        {" -2.50000000E-01   ", 0, -0.25},
        {" 2500", 8, 0.000025},
        {"+.5", 0, 0.5},
        {"1.5e00003", 0, 1500.0},
        {"1234567890123456e-10", 0, 123456.7890123456},
        {"1.5e23", 0, 1.5e23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.field << "] with " << c.implied << " decimals");
        // No row expects -1, so a read that reports success without storing a value fails, even
        // for a blank field.
        double value = -1.0;
        EXPECT_EQ(fortran::read_real(c.field, value, c.implied), 0);
        EXPECT_EQ(value, c.value);
    }
}

TEST(FortranReadTest, RefusesWhatIsNotADecimalNumber)
{
    // Some of these a Fortran run time reads as 0 or infinity; here a field
    // without a digit, or a value no double holds, is a conversion error.
    const char* fields[] = {"1.5x",
                            "0x10",
                            "1,5",
                            "1.5E",
                            "1.5E+",
                            "1.2.3",
                            "1.5e2.0",
                            "1-+2",
                            ".",
                            "+",
                            "-",
                            "e5",
                            ".e5",
                            "inf",
                            "nan",
                            "1.5q2",
                            "1e999",
                            "1d400",
                            "1.5E+3 x",
                            "2.5e+-3",
                            "1.5DE3",
                            "1.5 3e",
                            "  1.2345:789E+00",
                            " -1.23456789E+0:"};
    // The last two fields hold a colon, the character right after 9 in ASCII, in the digits and in
    // the exponent. A digit test that is off by one, or that looks at several characters at a time
    // and misses the upper limit, would let them through.
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        double value = 7.0;
        EXPECT_EQ(fortran::read_real(field, value), fortran::kConversionError);
        // The caller's value must survive a failed read.
        EXPECT_EQ(value, 7.0);
    }
}

TEST(FortranReadTest, NegativeZeroKeepsItsSign)
{
    double value = 1.0;
    ASSERT_EQ(fortran::read_real(" -0.0 ", value), 0);
    // -0.0 compares equal to 0.0, so the sign has to be asked for separately.
    EXPECT_TRUE(value == 0.0 && std::signbit(value));
}

TEST(FortranReadTest, IntegersIgnoreBlanksAndRefuseOverflow)
{
    struct Case {
        const char* field;
        int status;
        std::int64_t value;
    };
    // Both ends of the 64-bit range are read and the next number beyond each is refused, not
    // wrapped. The negative end reaches one further than the positive one, so collecting the
    // digits as a positive number and negating it last would lose it. The 99 in the refused rows
    // is the start value, left as it was.
    const Case cases[] = {
        {"   ", 0, 0},
        {" - 1 2", 0, -12},
        {"+7", 0, 7},
        {"-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", fortran::kConversionError, 99},
        {"-9223372036854775809", fortran::kConversionError, 99},
        {"12.0", fortran::kConversionError, 99},
        {"-", fortran::kConversionError, 99},
        {"1e3", fortran::kConversionError, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::int64_t value = 99;
        EXPECT_EQ(fortran::read_int(c.field, value), c.status);
        EXPECT_EQ(value, c.value);
    }
}

TEST(FortranRoundTripTest, SeventeenDigitsReadBackExactly)
{
    const int iterations = support::iterations(500) * 20;
    std::mt19937_64 random(20261214);
    for (int i = 0; i < iterations; ++i) {
        double value = 0.0;
        do {
            // Random bits spread the values over all exponents, denormals included, where a random
            // number from a range would cluster near its top. Patterns that are NaN or infinite
            // have no readable text and are drawn again.
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        } while (!std::isfinite(value));
        SCOPED_TRACE(testing::Message() << std::hexfloat << value);
        double back = 0.0;
        // 17 significant digits tell any two doubles apart. With scale 1, E has one digit before
        // the point and 16 behind it; the unscaled G below gets its 17 from the decimals alone.
        // The widest E text has 24 characters, so 26 columns are enough.
        ASSERT_EQ(fortran::read_real(fortran::E(26, 16, value, 1), back), 0);
        ASSERT_EQ(back, value);
        ASSERT_EQ(fortran::read_real(fortran::G(26, 17, value), back), 0);
        ASSERT_EQ(back, value);
    }
}

TEST(FortranReadTest, DecimalTextsRoundAsTheCLibraryRoundsThem)
{
    const int iterations = support::iterations(500) * 20;
    std::mt19937 random(4711);
    // The standard fixes the numbers of the engine but not how the distribution maps them, so
    // another library may build other texts from the same seed.
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < iterations; ++i) {
        std::string text = pick(0, 2) == 0 ? "-" : "";
        const int digits = pick(1, 30);
        // Both -1 and digits match no position in the loop, so these texts have no point; 0 puts
        // it in front of the first digit.
        const int point = pick(-1, digits);
        for (int k = 0; k < digits; ++k) {
            if (k == point)
                text += '.';
            // About half of the first three digits are forced to zero, to get leading zeros that
            // must not count as significant.
            text += static_cast<char>('0' + (k < 3 && pick(0, 1) == 0 ? 0 : pick(0, 9)));
        }
        if (pick(0, 1) == 0)
            text += "e" + std::to_string(pick(-330, 310));
        SCOPED_TRACE(text);
        const double expected = std::strtod(text.c_str(), nullptr);
        // A zero result is skipped only if a digit before the exponent is not zero, since the
        // value then underflowed. In `001e-330` the 1 comes before the e and the text is skipped;
        // in `0.00e-5` the first such digit belongs to the exponent, so this true zero is still
        // compared.
        if (!std::isfinite(expected) || (expected == 0.0 && text.find_first_of("123456789") < text.find('e')))
            continue;  // overflow and underflow have their own cases
        double value = 0.0;
        ASSERT_EQ(fortran::read_real(text, value), 0);
        ASSERT_EQ(value, expected);
    }
}

// Short digit strings with small exponents, on both sides of where a
// product of exact doubles stops being exact (15 digits, 10**22).
TEST(FortranReadTest, ShortDecimalsRoundAsTheCLibraryRoundsThem)
{
    // Integers up to 2**53, about 9.0e15, and powers of ten up to 10**22 are exact doubles, so one
    // multiplication or division of such a pair rounds once and is correct. Up to 17 digits and
    // exponents to 26 cross both limits. No text comes near the range of a double, so none is
    // skipped.
    const int iterations = support::iterations(500) * 20;
    std::mt19937 random(8103);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < iterations; ++i) {
        std::string text = pick(0, 1) == 0 ? "-" : " ";
        const int digits = pick(1, 17);
        const int point = pick(0, digits);
        for (int k = 0; k < digits; ++k) {
            if (k == point)
                text += '.';
            text += static_cast<char>('0' + pick(0, 9));
        }
        // The loop ends before this position, so a point behind the last digit is added here and
        // each text has one.
        if (point == digits)
            text += '.';
        text += "E" + std::to_string(pick(-26, 26));
        SCOPED_TRACE(text);
        double value = 0.0;
        ASSERT_EQ(fortran::read_real(text, value), 0);
        ASSERT_EQ(value, std::strtod(text.c_str(), nullptr));
        // Catches a lost minus when all digits are zero, which the comparison above cannot see.
        ASSERT_EQ(std::signbit(value), text[0] == '-');
    }
}

// The interface files' own 1PE16.8 fields, over the whole range of a float
// and with a character of the layout changed.
TEST(FortranReadTest, FieldsInTheFileLayoutRoundAsTheCLibraryRoundsThem)
{
    const int iterations = support::iterations(500) * 20;
    std::mt19937 random(6101);
    for (int i = 0; i < iterations; ++i) {
        float single = 0.0F;
        do {
            const std::uint32_t bits = random();
            std::memcpy(&single, &bits, sizeof single);
        } while (!std::isfinite(single));
        std::string text = fortran::E(16, 8, static_cast<double>(single), 1);
        // Every fourth text gets one of ten characters at a random place. Some changes still give
        // a number, such as a digit turned into 9; others put a blank, a second point or a
        // neighbour of the digits into it.
        if (i % 4 == 1) {  // a character of the layout changed
            const std::size_t at = random() % text.size();
            text[at] = "0 9+-.Ee:/"[random() % 10];
        }
        SCOPED_TRACE("[" + text + "]");
        char* stop = nullptr;
        const double expected = std::strtod(text.c_str(), &stop);
        double value = 7.0;
        // Called before the check below, so the damaged texts pass through read_real as well,
        // although their result is not compared.
        const int status = fortran::read_real(text, value);
        // strtod stops at the first character it cannot use, and if more than blanks follow, the
        // two readers follow different rules: a blank inside the digits ends the number for strtod
        // but is ignored by read_real. A plus turned into 9 can make `E+38` into `E938`, which
        // overflows.
        if (text.find_first_not_of(' ', static_cast<std::size_t>(stop - text.c_str())) != std::string::npos ||
            !std::isfinite(expected))
            continue;  // blanks inside, forms strtod does not read and overflow are the other tests'
        ASSERT_EQ(status, 0);
        ASSERT_EQ(value, expected);
        ASSERT_EQ(std::signbit(value), std::signbit(expected));
    }
}

TEST(FortranReadTest, VeryLongFieldsKeepTheirValue)
{
    double value = 0.0;
    // The digits alone stand for 10**900, far beyond a double, and only the exponent brings the
    // value back to 1. Digits and exponent must therefore be combined before converting. The next
    // field does the same from below: 25 behind 900 zeros is 25e-902, and e902 makes it 25.
    ASSERT_EQ(fortran::read_real("1" + std::string(900, '0') + "e-900", value), 0);
    EXPECT_EQ(value, 1.0);
    ASSERT_EQ(fortran::read_real("0." + std::string(900, '0') + "25e902", value), 0);
    EXPECT_EQ(value, 25.0);
    // The same digits without the exponent really are too large, so this is an error and not
    // infinity.
    ASSERT_EQ(fortran::read_real("1" + std::string(900, '0'), value), fortran::kConversionError);
}
