#pragma once
// The plot's state; included by drawing/*.cpp only.

namespace drawing::detail {

struct PlotState {
    // Something was drawn on the plot file's current page. The next PLOT
    // ends that page first, so a page is ended only when another follows
    // and the last one is ended by the release of the device: no blank page
    // at the end of the file, and an aborted plot is never drawn over.
    bool page_drawn = false;
    // A PLOT is under way: a stop now leaves its page cut short.
    bool plotting = false;
    // The plot file held finished pages when the PLOT under way began.
    bool pages_before = false;
    // The last PLOT was cut short by an exception leaving it (memory ran
    // out in it): the stop that follows leaves its page cut short as a stop
    // inside it does.
    bool cut_by_exception = false;
};

PlotState& plot_state();

// Closes the open plot file, if any: releases the hardcopy device, closes
// its file and notes that none is open. False when the file could not be
// written whole: said, and the run's exit code notes the lost plot.
bool close_plot_file();
// Releases the hardcopy device and removes its open plot file unwritten: the
// name keeps its older file, or none.
void discard_plot_file();
// A PLOT cut short (a stop, an interrupted batch run): a file opened for it
// holds only the cut page and is discarded; a file that held finished
// plots keeps them, is put in place with the cut page last, and the run
// says so.
void give_up_plot_file();
// Only a full hidden-line table or polygon store shrinks with the piece:
// any other kept error would recur in every quadrant.
inline bool worth_splitting(int error) { return error == 91 || error == 92 || error == 93 || error == 96; }

}  // namespace drawing::detail
