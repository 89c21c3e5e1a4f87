#pragma once
// The neutral plot file driver (device code 13, plot files ".PLO") and the
// plot-record writer it writes through. Links no toolkit; the program
// registers it with kiro::set_driver(13, DRV013) and opens the unit the
// driver is given for unformatted sequential output before the plot.
//
// The file: records of exactly 200 32-bit little-endian reals, framed as the
// unit layer frames unformatted records. The words of all records form one
// stream of triplets (x, y, code), a triplet may run across records:
//   (n, unit, 6)  header          (n, 0, 12)  pen n
//   (0, 0, 16)    new frame       (x, y, 3)   move, (x, y, 2) draw, in cm
//   (0, 0, 999)   end of the plot: the record is padded with zeros, two
//                 records of -1 .. -200 follow and the unit is stepped back
//                 over the second, so a further plot on the unit replaces it.
// A write failure sets the writer's status (an I/O status of the unit
// layer); the driver hands it to the kernel as the block status.

namespace kirontr {

// --- Plot-record writer ---------------------------------------------------------
// Opens the stream on unit |unit| with the header (n, unit, 6); a negative
// unit also lists every record on unit 6. Again on the same unit it goes on
// without a header.
void PLOTS(int n, int unit);
void PLTMOV(float x, float y, int code);  // a code of 32 or more ends the plot
void PLTPEN(int n);
void PLTFRM();
int plot_status();  // the first write failure since the stream was opened, 0 when none

// --- Driver --------------------------------------------------------------------
void DRV013(int function_code);  // the driver entry (kiro::DRVOPN .. kiro::DRVCTL)
void reset_for_tests();          // forgets the writer's stream and the driver's state

}  // namespace kirontr
