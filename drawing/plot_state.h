#pragma once
// The plot's state; included by drawing/*.cpp only.

namespace drawing::detail {

struct PlotState {
    // Something was drawn on the plot file's current page. The next PLOT
    // ends that page first, so a page is ended only when another follows
    // and the last one is ended by the release of the device: no blank page
    // at the end of the file, and an aborted plot is never drawn over.
    bool page_drawn = false;
};

PlotState& plot_state();

// Closes the open plot file, if any: releases the hardcopy device, closes
// its file and notes that none is open.
void close_plot_file();

}  // namespace drawing::detail
