#pragma once
// Picture module (YLDA): the picture device table and the opening of
// devices, the graphics error hook and the picture messages, the viewports
// with their viewing and scaling, and the colours with the legend. It stands
// between the application and the graphics kernel and links no toolkit.
//
// Matrices are 4 x 4 single precision, stored by columns (element (i, j) at
// index (j - 1) * 4 + (i - 1)), applied to column vectors.

#include "foundation/messages/zantip.h"
#include "graphics/kernel/kiro.h"

#include <array>
#include <cerrno>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ylda {

using Matrix = std::array<float, 16>;
using Rotation = std::array<float, 9>;  // 3 x 3 by columns

inline constexpr int kSlots = 4;           // picture device slots
inline constexpr int kViewportSlots = 10;  // viewport slots
inline constexpr int kColours = 24;        // colour numbers in the colour table
inline constexpr int kItems = 25;          // picture items
inline constexpr int kLegendSize = 32;
inline constexpr int kMaxPieceDepth = 6;  // quadrant levels a picture is split into at most
inline constexpr int kEscape = 127;       // the text escape character: no user text holds it

// --- Set-up -------------------------------------------------------------------
void DEFEYE(std::span<const float, 3> eye);
void INIPIC(int device, std::span<const float, 3> eye, std::span<const int> colours, std::span<const int> switches,
            int up_axis, std::span<const float> sizes, int viewports);
void INIGST(std::span<const int> switches, int viewports);                            // the start-up state
void INIITM(int device, std::span<const int> colours, std::span<const float> sizes);  // device slot 1, item colours
void SETPCL(int colour);  // plot colour switch: 1 colour, 0 black and white
void KRISIZ(std::span<std::string> names, int& count, int& default_index, int maximum);
std::vector<std::string> page_size_names(int device);    // KRISIZ's names for a hardcopy device
std::vector<std::string> orientation_names(int device);  // KRIORI's names for a hardcopy device
void KRIORI(std::span<std::string> names, int& count, int& default_index, int maximum);
void SETPAP(std::string_view orientation, std::string_view size);
void YLDVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);
float GSYSIZ(int item);  // size in millimetres of item; 0 outside 1..25
// The hardcopy default device for KRISIZ and KRIORI; the application's
// device lists own it, so the program hands it in.
void set_hardcopy_default_source(std::function<int()> source);
void SETPRG(std::string_view name, std::string_view version);  // the window title's program name and version

// --- Devices ------------------------------------------------------------------------
// SETDEV and INIDEV return 0, or 1 when the device could not be made current
// or opened; the table is then as it was before (a failed open frees its slot).
int SETDEV(int device);
int INIDEV(int unused = 0);
int IGDEV();
int IGOPEN();
void ENDDSP();
void TXTPOS(std::span<float, 2> pos, int n);
void GTXPOS(std::span<float, 2> pos);
void CLSDEV(int device);  // releases the open devices of that code (last two digits), every one for 0
float device_size_factor();
int interactive();  // 1 when the device opened last has input tools
struct SlotView {
    int device = -1;
    int state = 0;  // 0 free, 1 open, 2 current but unopened, 3 open and current
    int colour_kind = 1;
    int colours = 0;
    int screen = 0;
};
SlotView device_slot(int slot);  // slot 1..4
int current_slot();

// --- Graphics-window sub-windows ---------------------------------------------------
// Sub-window 1 is the graphics window; 2 the prompt line, 3 the picture, 4
// the panel column, 5 the Select list, 6 and 7 the panel's halves, 8 and 9
// the pick-list windows. A definition places a sub-window against a parent
// of its group (the sub-window whose device window holds it).
inline constexpr int kSubWindows = 9;
struct SubWindow {
    int group = 0;
    int parent = 0;      // 0: the group's own lower left corner
    int horizontal = 1;  // relation to the parent; only 1 is used
    int vertical = 1;    // the parent's corner: 1 (L, B), 2 (R, B), 3 (R, T), 4 (L, T)
    int colour = 0;      // background colour number
    int unit = 1;        // 1 pixels, 2 the device's millimetres, 3 percent of the width
    int width_rule = 1;  // 1 percent of the space left, 2 equal to the other side, 3 absolute
    int height_rule = 1;
    float width = 0.0F;
    float height = 0.0F;
    float x_offset = 0.0F;
    float y_offset = 0.0F;
};
// Stores definition n (1..kSubWindows). A number out of range, a parent in
// another group, or a sub-window from 2 up that could get no size (both
// rules 2, or a rule outside 1-3) stops the program.
void PWDDEF(int n, const SubWindow& definition);
void PWDCRE();                              // the device windows of sub-windows 2 and up
void PWDSIZ();                              // lays them out in pixels and shows them
std::array<int, 4> subwindow_sides(int n);  // left, right, bottom, top in pixels; zeros when undefined
int highest_subwindow();
void forget_subwindows();  // definitions 2 and up

// --- Command input hand-over --------------------------------------------------------
// Each reader of the command input hands its prompt to these hooks before
// it reads; while graphic interaction is on, the graphics window's event
// loop answers in place of the terminal. Every hook does nothing while
// interaction is off, before the window is open, or for another unit than
// the terminal's.
inline constexpr int kMaxAlternatives = 100;
inline constexpr int kMaxValueKinds = 10;
struct HandOverBlock {
    std::string prompt = std::string(50, ' ');
    std::string line = std::string(72, ' ');
    int alternatives_active = 0;
    int value_prompt = 0;
    int heading_flag = 0;
    int sort_flag = 0;
    int count = 0;
    std::array<int, kMaxAlternatives + 1> slots{};           // 0 the default; i 0 when alternative i may be picked
    std::array<std::string, kMaxAlternatives> alternatives;  // 30 characters each
    std::string heading = std::string(100, ' ');
    std::string default_text = std::string(100, ' ');
    std::string kind_text = std::string(100, ' ');
    int kinds_flag = 0;
    int kind_count = 0;
    std::array<std::string, kMaxValueKinds> kinds;  // 30 characters each
};
const HandOverBlock& hand_over_block();

void PWIUNI(int unit);
void PWISTA(int& flag);
// On (1): opens the graphics window with its sub-windows and the pick
// structures; a display that cannot deliver input leaves interaction off
// with a message. Any other value: switches interaction off and hides the
// pick categories; the graphics window stays open and is drawn in.
void PWISWT(int option);
void PWIFLG(int code, int& flag);  // code 1 stores the flag, 2 returns it
void PWIPRM(std::string_view prompt, std::string_view suffix, std::string_view line);
// More than kMaxAlternatives alternatives are cut to that many.
void PWIALT(int unit, std::span<const std::string> alternatives, int count, std::string_view heading, int default_index,
            int heading_flag, int sort_flag);
void PWIBGN(int unit, std::string_view heading, int default_index, int heading_flag, int sort_flag);
void PWICLR();
void PWIADD(std::string_view text, int value);
void PWIDEF(int default_index);
void PWIKND(std::string_view text);
void PWIVAL(int unit, std::string_view default_text, int default_flag, std::string_view kind);
void PWIEND();
// Status 0: read the unit as usual; 1 line holds the answer; -1 the window
// was closed. Gives 0 until the window's event loop answers.
void PWILIN(int unit, std::string& line, int& status);
int window_open();                      // 0 before PWISWT opened the window
std::array<int, 4> window_geometry();   // left, right, bottom, top in percent of the desktop
const std::vector<int>& input_tools();  // the tools the event loop waits on, ended by -1
// The hooks above as the command input calls them; the program registers
// it with zantip::set_picture_hand_over.
zantip::PictureHandOver& hand_over();

// The redraw routine under the call-out name "YLDA-REDRAW", then the View
// and Misc buttons.
void PWVBTN(std::function<void()> redraw);
void PWMBTN();

// --- Button table ---------------------------------------------------------------------
inline constexpr int kMaxButtons = 60;
inline constexpr int kMaxButtonLines = 200;
struct Button {
    int kind = 1;  // 1 standard, 2 command before the application part, 3 the application's ...
    int code = 0;
    std::string label = std::string(8, ' ');
    int first_line = 0;
    int lines = 0;
    int partner = 0;
};
void PWVADD(std::string_view label, int code);  // a standard button: kind 1, no lines
// A command button: kind 3 once the application part has started, else 2.
void PWBCMD(std::string_view label, std::span<const std::string> lines, int n);
void PWCLOS(int device);  // the graphics window (72) closed; its sub-windows forgotten
const std::vector<Button>& buttons();
const std::vector<std::string>& button_lines();  // 80 characters each
int view_section_end();                          // the button count before LEARN
int application_start();                         // the button count after the Misc buttons; 0 before

// --- Error hook and messages ----------------------------------------------------------
void GERHOK(kiro::ErrorRecord& record);
void RSTERR();
void GSVERR(int& error);
void PICMSG(int number);

// --- Viewports, viewing and scaling ---------------------------------------------------
void SETVPT(std::span<const float> eyes, std::span<const int> up, int n);
void SEYDIR(int n, std::span<const float, 3> eye, int up);
void GEYDIR(int n, std::span<float, 3> eye);
void AXONY(std::span<const float, 3> eye, float tolerance, int up, Matrix& m);
void ROTMAT(int axis, float& angle, Rotation& r);  // the angle is turned into radians in place
void ROTVPT(int n, const Rotation& r, int order);
void GSPHRE(int n, float& r, std::span<float, 3> centre);
int IGNVP();
void GETSCL(int n, float& s);
void SCLTRN(float r, std::span<const float, 3> centre, int n);
void CMPSCL(float size, int n);
void FITSCL();
int IGRSC();
void SETRSC(int v);
int IGZOOM();
void STZOOM(int v);
void STFSCL(int n, int v);
int IGFSCL(int n);
int IGVFLG(int slot, int kind);
void STVFLG(int slot, int kind, int v);
int IGLTYP(int item);
void CHKVPT(int& error);
void SLTLAY();
void SLTBOX(int n, std::span<float, 4> rect);  // x min, x max, y min, y max
void SLTSET(std::span<const float, 4> rect, int n);
std::array<float, 8> slot_outline(int n);  // four corners x, y, counter-clockwise from lower left
void SCLPIC();
void PSZSET();
float PSZGET();
float FACONE();
void TRNPNT(const Matrix& m, std::span<const float, 3> p, std::span<float, 3> q);
void PBXADD(float x, float y, float z);
void NEWPIC();
// Picture pieces. A split past kMaxPieceDepth levels is refused with a
// warning and counts as the next piece: the caller keeps what it drew.
void NXTPCE(int reset, int split, int& end);
int piece_code();
void PICWIN(int n);
const Matrix& viewing_matrix(int n);  // V(n)
const Matrix& transformation(int n);  // T(n)
float margin_tolerance();
float clipping_tolerance();
bool picture_box_empty();
std::array<float, 6> picture_box();  // x, y, z minimum, then maximum

// --- Colours and legend ------------------------------------------------------------------
int ICLITM(int item);
void SETICL(int item, int colour);
void SETCOL(int colour);
void ICLTAB(int define, int kind);
int colour_index(int colour);  // the device index in use, -1 when not allocated
void INILEG(int mode, float unused = 0.0F);
void SETLEG(std::span<const std::string> names, std::span<const int> codes, int n);
void GCLLEG(int code, int mode, int& colour, int& second);
// Inside a hidden-line collection or a piece of a split picture DRWLEG
// holds the legend instead of drawing it; DRWHLG draws the held legends
// once, over the whole picture, on the device current after the pieces.
void DRWLEG(std::string_view title, int kind);
void draw_held_legends();
void HEDLAY();
void CHGCOL(std::span<const std::string> items, std::span<const int> numbers, int n, int& chosen);
void COLDLG(int& colour);
void set_plot_flag(int on);  // a plot is drawn: the legend sits inside the page's frame
// A user's text made safe to draw: the escape character becomes a blank.
std::string user_text(std::string_view text);

// --- Drawing and labels in the viewports ------------------------------------------------
void DRAWLN(std::span<const float, 3> p, int pen);  // pen 0 moves
// A polygon of n <= 30 model points (x, y, z each): filled when code / 2 is
// not 0, outlined always.
void DRAWPL(std::span<const float> p, int n, int code, int fill_colour, int line_colour, int line_type, int style);
void SETCSZ(float height);  // millimetres
void PNLCSZ(float height);
float GRATIO(int i);
void SCRSIZ(int i, float v);
float GCRSIZ(int i);
void LABTXT(float dx, float dy, float dz, std::string_view text, int n);
void LABCHA(std::span<const int> codes, int n);
void LABINT(int value, int n);
void AXLAB(int i);
void DRWFRM();
void CMPANC();
void DRWAXS();
void GDVDAT(std::span<float, 4> r);
void GDVSIZ(float& r1, float& r2, float& r4, float& r5, float& r7);
void SSYSIZ(int item, float size);
void PCKTXT(int mode, std::string_view before, std::string_view after);
struct PickWrap {
    int on = 0;
    std::string before;
    std::string after;
};
PickWrap pick_wrap();
std::array<float, 3> pen_point(int slot);  // window coordinates
void set_pen_point(int slot, std::span<const float, 3> p);

// --- Symbols ----------------------------------------------------------------------------
void SYMNIT();
void SYMSTR(std::span<const float, 3> p);
void SYMSIZ(float size);  // millimetres per symbol unit
void SYMDIR(std::span<const float, 3> d);
void SYMEND(std::span<const float, 3> e);
void SYMDRW(float x, float y, int pen);

// --- Hardcopy devices and plot files ---------------------------------------------------
// The device lists, compacted on first use to the devices whose driver is
// present. By key: "DISPLAY-LIST" and "HARDCOPY-LIST" give at most maximum
// names and numbers, count, and status the default's position (1 when not
// among them, -1 when the list is longer than maximum). "DISPLAY-DEFAULT"
// and "HARDCOPY-DEFAULT": numbers[0] of 1 or more becomes the default when
// it is in the list or its driver is present; the default's name and number
// come back, status 0, or "UNKNOWN" and status -2 when it is not in the list
// (numbers[0] then names the refused device when it was refused).
// "DEVICE-NAME": status 1 display, 2 hardcopy, -3 neither. Other keys -99.
void DEVLST(std::string_view key, std::span<std::string> names, std::span<int> numbers, int maximum, int& count,
            int& status);
// The name the display list gives a device number whether or not this run
// has its driver; empty for a number the list does not hold.
std::string listed_display_name(int device);
// The plot file of hardcopy device number device: the extension by device
// code, a file through a sequential unit (.PLO, .CGMT) or byte output (the
// others; unit receives the descriptor); the printer (6) has none. Status 0;
// -3 a device without plot file; -1 a file that cannot be created for no
// reason of the system's; kPlotTemporaryIsLink, kPlotTemporaryIsFolder a
// link or a folder at the name it is written under; else the I/O status (43 a name that does not fit;
// kPlotFileIsLink, kPlotFileIsFolder what stands at the name). The run's key
// "HCPY-DEVICE" records what is open.
//
// A plot file never replaces an older one half-written: it is written as
// "<name>.tmp" beside the name, and CLSPLF, when every write went through,
// syncs it, keeps the older file as "<name>.bak" (a hard link, a copy where
// links cannot be made) and puts it in place with one rename, the folder
// synced. A failed write or close discards it: the name keeps the older file,
// or none. A symbolic link or a folder at the name is refused, never
// followed or moved; so is a link at "<name>.tmp", which is named on
// standard error (a plain file there is left from a run that stopped, and
// goes).
void OPNPLF(std::string_view unused, int device, int& unit, std::string_view prefix, std::string_view name,
            std::string& extension, int& ierr);
// Closes the plot file; ierr 0 when it now stands whole under its name, else
// the I/O status of what failed (the file is then discarded, unless only the
// folder's sync after the rename failed: the new file then stands in place).
void CLSPLF(int device, int unit, int& ierr);
// The step at which the last CLSPLF failed: a write, sync or close of the
// file, keeping the older file as ".bak", renaming the new one into place, or
// syncing the folder after that rename. None after one that went through.
enum class PlotCloseStep { None, Write, KeepOlder, PutInPlace, SyncFolder };
PlotCloseStep plot_close_step();
// Ends the open plot file without putting it in place (nothing whole was
// drawn in it, or the run stops): it is removed and the name keeps its older
// file, or none.
void discard_plot_file();
// The I/O status of the first write to the open plot file that failed; 0
// while every write went through, or when none is open.
int plot_file_failure();
// Hands what the current device and the plot file's unit or descriptor hold
// to the system; then plot_file_failure().
int flush_plot_file();
std::string plot_file_name();                            // the open plot file's name; empty when none is open
inline constexpr int kPlotFileIsLink = 1000 + ELOOP;     // a symbolic link stands at the name
inline constexpr int kPlotFileIsFolder = 1000 + EISDIR;  // a folder stands at the name
inline constexpr int kPlotTemporaryIsLink = -4;          // a symbolic link stands at "<name>.tmp"
inline constexpr int kPlotTemporaryIsFolder = -5;        // a folder stands at "<name>.tmp"
void GMXPLT(int paper, float& size);                     // metres; paper 1-5 (A1-A5) counts for the neutral file only
void PLTSCL(float a, float b, int n, int& round, float& scale, float& factor);
void PLTVPT(std::span<const float, 4> rect, float a, int n, Matrix& old);
void RSTVPT(int n, const Matrix& old);
void PLTPOS(float x, float y, float size, int n);
int hardcopy_default();  // the hardcopy default device; 0 when the list is empty
// The hardcopy devices whose drivers the program has, by name and number,
// as DEVLST's HARDCOPY-LIST gives them; found anew at each call, so that
// it can be asked before the lists are made.
std::vector<std::pair<std::string, int>> plot_formats();

// --- Hidden lines and zoom ---------------------------------------------------------------
void SETHID(int v);  // the hidden-line switch: 1 on, 0 off
int IGHID();
void SETFIL(int v);  // the filled-presentation switch
int IGFIL();
// Mode 0-3 (colour + 2 filled) without hidden lines, 4-5 with; option 1
// for filled presentation on a device that fills, else 3.
void HIDMOD(int hidden, int filled, int colour, int& mode, int& option);
void BGNHID(int hidden);              // collection of a picture (piece) begins
void ENDHID(int device, int hidden);  // the visible parts are drawn on the device
// Zoom modes: 1 and 3 in, 2 and 4 out; 1 and 2 read typed corners when
// commands come from a file or the device has no locator. Status 0; -1 a
// corner outside every slot, -2 corners in two slots, -3 one point, -4
// nothing displayed, -5 the command ended or no corner was given.
void ZOMINP(int mode, int& ierr);
bool ZOMBOX(std::span<float, 2> p1, std::span<float, 2> p2);  // false when no corner came
void FNDSLT(std::span<const float, 2> p1, std::span<const float, 2> p2, int& k1, std::span<float, 2> q1, int& k2,
            std::span<float, 2> q2);
void ZOMCHK(std::span<const float, 2> p1, std::span<const float, 2> p2, float& w, float& h, int& ierr);
void ZOMFRM();
// Clips a-b to the rectangle (x min, x max, y min, y max): status 0 and the
// visible part a-q, or -1 when nothing of it is to be drawn; a segment that
// only touches the rectangle counts as not visible.
void SLTCLP(std::span<float, 3> a, std::span<const float, 3> b, std::span<const float, 4> rect, float tolerance,
            std::span<float, 3> q, int& status);
int INSWIN(std::span<const float, 3> box_min, std::span<const float, 3> box_max);  // 1 when it meets the window

// --- Retained segments and the pick index ------------------------------------------
// With graphic interaction on, each group of model objects is drawn into a
// retained segment and each object into a named group inside it; the pick
// index records which object a segment and name stand for. A record holds 11
// words: 1 and 2 the colour, 3 the extra argument of BGNSEG, 4 the segment
// number, 5 the name counter at the segment's start, 6 the object number, 7
// and 8 two further object words (kind 3), 9 the category key, 10 the item
// number, 11 the object's kind (0 for a segment record).
using PickRecord = std::array<int, 11>;
inline constexpr int kMaxNames = 4095;       // names in one segment; the next object starts a new one
inline constexpr int kNoCategory = 3999;     // first name of an object whose key has no pick category
inline constexpr int kHighlightColour = 17;  // the colour of highlighted objects
void NXTSEG(int kind, int& n);               // 1 without interaction; kinds 1-9 fixed (2-11); others from 100 on
void BGNSEG(int key, int item, int mode, int colour, int extra);
void PBNAMN(int key, int item, std::span<const int> object, int kind);
void PENAMN();
void ENDSEG();
void BGNSEL();
void ENDSEL();
void CHKMEM(int& ierr);
void HILSEG(int segment);
void PCKTXD(std::span<const int> hit, std::string& text);  // hit path: segment, first name, second name
void PRISEG(int segment, int priority);                    // segment -1: every prioritised one, set emptied
void PCKOBJ(int segment, int name, int& record);           // 0 when none
void PCKREF(int key, int item, int& record);               // the first stored for the object; 0 when none
void PCKKEY(int segment, int name, int& object_key);       // 0 when the hit names no recorded object
bool pick_record(int record, PickRecord& words);           // false when there is none
// Pick categories: key (model data-type), name, colour number and mode (1
// numbered, 2 named, 3 without text); only while interaction is on.
void DEFPCK(int key, std::string_view name, int colour, int mode);
void PCKSWT(int key, int on);  // the category's objects pickable (1) or not (0)
struct CategoryView {
    int pickable = 0;
    int key = 0;
    std::string name;  // 20 characters
    int colour = 0;
    int mode = 1;
    int names = 1;
};
int category_count();               // 0 while interaction is off
CategoryView pick_category(int n);  // n 1..category_count()
// Pick lists: at most kMaxPickLists, each a sorted list of 8-character
// names. NEWLST of a name already made reuses that list; a third is refused.
inline constexpr int kMaxPickLists = 2;
void NEWLST(std::string_view name, int unused, int key);
void CLRLST(std::string_view list);
void ADDLST(std::string_view list, std::string_view name, int length);
void DELLST(std::string_view list, std::string_view name, int length);
struct PickListView {
    std::string name;  // 8 characters
    int state = 0;
    int count = 0;
    int key = 0;
    std::vector<std::string> names;  // 8 characters each, in ascending key order
};
int pick_list_count();
PickListView pick_list(int n);        // n 1..pick_list_count()
void GITCOL(int colour, int& index);  // the device index to use for a colour number, allocating none
int IGINTR();                         // 1 while graphic interaction is on
void set_interaction_for_tests(int on);
void set_picture_buffer(int id);  // the buffer CHKMEM selects; 0 none

// --- Panel, prompt line, Select list and pick-list windows ---------------------------
// The button table's toggles and sections; each is refused (nothing added)
// when its entries or lines would not fit the table.
void PWBTGL(std::string_view label1, std::span<const std::string> lines1, int count1, std::string_view label2,
            std::span<const std::string> lines2, int count2, int state);
void PWBSEC(std::string_view title, int kind);  // 1 an end mark, 2 a title after a separator, 3 a title
void PWPANL();
// One entry of a panel or list: style 1 default, 2 normal, 3 pressed, 4 text
// only; +10 keeps hyphens, +32 dims the text. Row -r is a box from row r's
// top down to the window's bottom, without text.
void PWENTR(int row, std::string_view text, int length, int style, float row_height, float offset);
// Box styles: 1 raised frame, 2 sunken frame, 3 filled and raised, 4 filled
// and sunken, 5 filled only.
void PWBOXD(float x1, float x2, float y1, float y2, int style, int fill, int light, int dark);
void PWSEPL(int row, float row_height, float& offset);
// The text an entry shows: at most 18 characters by shortened words, in
// initial capitals, hyphens as blanks unless kept.
std::string panel_text(std::string_view text, int length, bool keep_hyphens);

void PWPRML(std::string_view typed, int count, int segment);
void PWTYPL(std::string_view title, std::string_view prompt, std::string_view typed, int count, int segment);
void PWHOVR(std::string_view text);
std::string hover_text();  // the text PWHOVR last wrote, trimmed

// The Select list as drawn from the hand-over block: each line, whether it
// answers when picked (and with what), and the answer of the area below.
inline constexpr int kMaxSelectEntries = 100;
struct SelectLine {
    std::string shown;   // the text drawn
    std::string answer;  // 30 characters; the entry's text when pickable
    int style = 2;       // for PWENTR; 0 a plain text line
    bool pickable = false;
};
struct SelectList {
    std::vector<SelectLine> lines;
    int below = 0;  // 0 a plain box, 1 answers below_answer, 2 answers it without a box
    std::string below_answer;
};
// More pickable entries than kMaxSelectEntries are left off the end.
SelectList select_list(const HandOverBlock& block);
void PWSELL();
void PWSBGN();
bool PWSNAM(std::string_view text, int n);  // false when the entry table is full: nothing opened
void PWSEND();
void PWSFIN();
void PWSSEN(int flag);
std::string select_entry(int n);  // the text of entry n as last drawn; blank outside the table

// Pick-list windows (8 and 9 for lists 1 and 2) showing ten names with a
// scroll bar. The scroll position is the number of the first name shown.
inline constexpr int kListRows = 10;
void PWLSTW(int list);
void PWLSTS(int key);
void PWLSTH();
// A hit in a pick-list window: path is the segment, 4091, the list number
// and the entry (1-99 a name, 100 the slider, 101 up, 102 down); y in the
// list window's units.
void PWLSTP(std::span<const int> path, float y, int& found, std::string& name);
std::array<int, 2> list_range(int count, int scroll);  // first and last name shown
int slider_scroll(int count, float y, float height, float py);
int list_scroll(int list);  // the list's scroll position

// --- Title page ----------------------------------------------------------------------------
// The page in window coordinates 0 to 1: a filled page, the logo, rules, the
// family and program names and the version line. Mode 1 leaves a square
// below the texts free for a figure, any other mode the whole page; the free
// area comes back in x1 .. y2. The remark is not drawn.
void DRWTIT(std::string_view name, std::string_view description, std::string_view version, std::string_view information,
            std::string_view remark, std::string_view date, int mode, float& x1, float& x2, float& y1, float& y2);
// The logo's box of aspect 376 : 588 placed by anchor ("UL", "UR", "LL", "LR"
// or "C") at (x, y); wh "W" or "w" gives it width s, "H" or "h" height s.
void HKZSIZ(std::string_view anchor, float x, float y, std::string_view wh, float s, float& x1, float& x2, float& y1,
            float& y2);
// The logo drawn into the box, its polygons in colour indexes a, b and c
// (c the page's colour, for cut-outs); LOGCOL defines the two logo colours.
void LOGDRW(float x1, float x2, float y1, float y2, int colour_a, int colour_b, int colour_c);
void LOGCOL(int index_a, int index_b);
// Logo outlines in logo coordinates (x 8 to 384, y 12 to 600): a polygon
// begun, continued by straight and cubic Bezier pieces and filled. A point
// closer to the last kept one than the device's half step is dropped; at
// most kMaxOutline points are kept.
inline constexpr int kMaxOutline = 1000;
using LogoPoint = std::array<float, 2>;
void LOGBGN(const LogoPoint& p);
void LOGLIN(LogoPoint& current, const LogoPoint& p);
void LOGBEZ(LogoPoint& current, const LogoPoint& p1, const LogoPoint& p2, const LogoPoint& p3);
void LOGEND(int colour_index);
void LOGMAP(const LogoPoint& p);                          // appends the window image of p to the outline
const std::vector<std::array<float, 3>>& logo_outline();  // the points kept so far

// --- Progress bar ------------------------------------------------------------------------------
// A bar in the prompt line for a long write: mode 1 starts it (counter 1,
// mode 2), mode 2 steps the counter and redraws about once per percent of
// total, mode 3 clears it. Nothing at all while graphic interaction is off,
// on a device without input or while hidden lines are on; nothing drawn and
// nothing counted when total is not above minimum.
void PRGBAR(std::string_view text, int& counter, int total, int minimum, int& mode);

// --- The graphics window's event loop -------------------------------------------------
// One input event as the loop reads it: the position of the tool that fired
// in the waited-for list (0 when nothing came), the tool's number, value,
// kind, modifiers, state, the position and the rubber band's anchor, and
// the device window it happened in.
struct InputEvent {
    int position = 0;
    int tool = 0;
    int value = 0;
    int kind = 0;
    int modifiers = 0;
    int state = 0;
    float x = 0.0F;
    float y = 0.0F;
    float x2 = 0.0F;
    float y2 = 0.0F;
    int window = 0;
};
// How a wait shows the pointer and what it reports.
enum class Echo {
    plain,      // button releases, characters, moves
    rectangle,  // a rubber rectangle from where the button went down
    line,       // a rubber line from the point given
    drag,       // button presses reported as well
};
// Where the loop waits and hit-tests: the kernel's input tools by default.
class InputSource {
public:
    virtual ~InputSource() = default;
    // The tools' settings around each wait, and the busy pointers while
    // the program works: the kernel's source sets its input tools, a
    // scripted one needs nothing. x, y: the start of a rubber line.
    virtual void waiting(Echo /*echo*/, float /*x*/, float /*y*/) {}
    virtual void waited() {}
    virtual void busy() {}
    virtual InputEvent wait(std::span<const int> tools) = 0;
    // The hit paths (segment, first name, second name) at the event's place.
    virtual std::vector<std::array<int, 3>> hits(const InputEvent& event) = 0;
    // The hit paths of everything inside the outline (normalised units).
    virtual std::vector<std::array<int, 3>> hits_inside(std::span<const float> x, std::span<const float> y) = 0;
};
void set_input_source(InputSource* source);  // nullptr: the kernel's tools again

// The typed line and the learn lines are bounded; what would pass them is refused.
inline constexpr int kMaxTyped = 512;
inline constexpr int kLearnLines = 20;
inline constexpr int kLearnWidth = 80;
struct LearnView {
    int recording = 0;
    std::string name;
    std::vector<std::string> lines;  // the lines filled so far
};
LearnView learn_state();

void reset_for_tests();
// Lines, polygons, symbols and labels send nothing to any device, as on the
// dummy display: the benchmark's measure of collecting a drawing.
void set_collect_only_for_tests(bool on);

}  // namespace ylda
