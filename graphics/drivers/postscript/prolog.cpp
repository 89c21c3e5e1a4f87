// The header comments and the procedure dictionary every PostScript file
// begins with. The text is fixed except for the creator and date, the page
// origin, showpage, the raster resolution and the colour variant.

#include "graphics/drivers/postscript/state.h"

#include "graphics/drivers/common/kirodrv.h"

#include <string>

namespace kirops::detail {
namespace {

// The encoding vector and the font procedures.
constexpr std::string_view kFontProcedures[] = {
    "/ISO-Latin-1 [ 32 {/.notdef} repeat",
    "/space /exclam /quotedbl /numbersign /dollar /percent /ampersand",
    "/quoteright /parenleft /parenright /asterisk /plus /comma /minus",
    "/period /slash /zero /one /two /three /four /five /six /seven /eight",
    "/nine /colon /semicolon /less /equal /greater /question /at /A /B /C /D",
    "/E /F /G /H /I /J /K /L /M /N /O /P /Q /R /S /T /U /V /W /X /Y /Z",
    "/bracketleft /backslash /bracketright /asciicircum /underscore",
    "/quoteleft /a /b /c /d /e /f /g /h /i /j /k /l /m /n /o /p /q  /r /s /t",
    "/u /v /w /x /y /z /braceleft /bar /braceright /asciitilde /.notdef",
    "/dotlessi /dieresis /ring /grave /acute /circumflex /tilde /macron",
    "/breve /dotaccent /cedilla 21 {/.notdef} repeat",
    "/space /exclamdown /cent /sterling /currency /yen /brokenbar /section",
    "/dieresis /copyright /ordfeminine /guillemotleft /logicalnot /hyphen",
    "/registered /macron /degree /plusminus /twosuperior /threesuperior",
    "/acute /mu /paragraph /bullet /cedilla /onesuperior /ordmasculine",
    "/guillemotright /onequarter /onehalf /threequarters /questiondown",
    "/Agrave /Aacute /Acircumflex /Atilde /Adieresis /Aring /AE /Ccedilla",
    "/Egrave /Eacute /Ecircumflex /Edieresis /Igrave /Iacute /Icircumflex",
    "/Idieresis /Eth /Ntilde /Ograve /Oacute /Ocircumflex /Otilde /Odieresis",
    "/multiply /Oslash /Ugrave /Uacute /Ucircumflex /Udieresis /Yacute /Thorn",
    "/germandbls /agrave /aacute /acircumflex /atilde /adieresis /aring /ae",
    "/ccedilla /egrave /eacute /ecircumflex /edieresis /igrave /iacute",
    "/icircumflex /idieresis /eth /ntilde /ograve /oacute /ocircumflex /otilde",
    "/odieresis /divide /oslash /ugrave /uacute /ucircumflex /udieresis /yacute",
    "/thorn /ydieresis ] def",
    "/Fdict 20 dict def/FdB{Fdict begin}def Fdict/Gfont 20 array put",
    "/Sfont{FdB Gfont exch get findfont exch makefont setfont end}def",
    "/Cfont{FdB/fnum exch def/nnam exch def/bfd exch findfont",
    "def/nfd bfd maxlength dict def bfd{exch dup/FID ne{dup/Encoding",
    "eq{exch dup length array copy nfd 3 1 roll put}{exch nfd 3 1 roll put}",
    "ifelse}{pop pop}ifelse}forall nfd/FontName nnam put Gfont fnum nnam put",
    "nfd/Encoding ISO-Latin-1 put nnam nfd definefont pop end}def",
    "/MfO{FdB Gfont exch get findfont/bfd exch def/fnum exch def/nnam exch def",
    "Gfont fnum nnam put/dlen bfd maxlength 1 add def bfd dup/UniqueID known",
    "{/UniqueID get 1 add}{pop/dlen dlen 1 add def 1}ifelse/uniqid exch def",
    "/nfd dlen dict def bfd{exch dup/FID ne{exch nfd 3 1 roll put}{pop pop}",
    "ifelse}forall nfd/FontName nnam put nfd/PaintType 2 put nfd",
    "/StrokeWidth 50 put nfd/UniqueID uniqid put nnam nfd definefont pop end}def",
    "/NxtP{currentpoint /ynxt exch def /xnxt exch def grestore}def",
    "/GtX{moveto gsave rotate show NxtP}def",
    "/GaX{moveto gsave rotate 0 exch ashow NxtP}def",
    "/Gtx2{gsave rotate xnxt ynxt moveto rotate show NxtP}def",
    "/Gax2{gsave rotate xnxt ynxt moveto rotate 0 exch ashow NxtP}def",
    "/GtxJ{moveto /XjF exch def gsave rotate dup stringwidth pop XjF mul",
    "neg 0 rmoveto show grestore}def",
    "/GaxJ{moveto /XjF exch def /XoF exch def gsave rotate dup stringwidth",
    "pop XoF add XjF mul neg 0 rmoveto 0 exch ashow grestore}def",
    "/SlW{setlinewidth}def/SlC{setlinecap}def/SmL{setmiterlimit}def",
};

// Dashes, paths, markers and the pattern dictionary up to the raster
// resolution.
constexpr std::string_view kPaths[] = {
    "/SlJ{setlinejoin}def/Lt1{[] 0 setdash}def",
    "/Ldef{/siz exch def/wid currentlinewidth def",
    "dup 3 eq{[wid dup siz exch sub]}{dup 4 eq{[siz]}",
    "{dup 5 eq{[siz dup wid sub 0.5 mul dup wid exch]}",
    "{dup 7 eq{[siz dup wid 2 mul sub 3 div dup wid exch 2 copy]}",
    "{dup 8 eq{[siz 0.5 mul dup dup 0.5 mul exch dup 1.5 mul]}",
    "{[siz 1.5 mul siz 0.5 mul]}",
    "ifelse}ifelse}ifelse}ifelse}ifelse 0 setdash pop}def",
    "/KrS{newpath moveto}def",
    "/KrV{{rlineto}repeat 1 eq{stroke}if}def",
    "/KrP{{rlineto}repeat 1 eq{closepath eofill}if}def",
    "/KrR{rmoveto{rlineto}repeat 1 eq{stroke}if}def",
    "/Kr2{{rmoveto 0 0 rlineto}repeat stroke}def",
    "/KrE{stroke}def",
    "/GcA{1 eq{newpath}if 0 eq{arc}{arcn}ifelse}def",
    "/Mark{gsave [] 0 setdash",
    "translate 2 div dup scale 0.2 SlW newpath",
    " dup 0 eq{1 SlC 2.0 SlW 0 0 moveto 0 0 rlineto}",
    "{dup 1 eq{ 0 2 moveto 2 -2 -2 -2 2{lineto}repeat closepath}",
    "{dup 2 eq{ 0 -2 moveto -2 2 2 2 2{lineto}repeat closepath}",
    "{dup 3 eq{ 0 -2 0 2 -2 0 2 0 2{moveto lineto}repeat}",
    "{dup 4 eq{-2 -2 2 2 -2 2 2 -2 2{moveto lineto}repeat}",
    "{dup 5 eq{-2 -2 moveto -2 2 2 2 2 -2 3{lineto}repeat closepath}",
    "{dup 6 eq{-2 0 moveto 0 2 2 0 0 -2 3{lineto}repeat closepath}",
    "{dup 7 eq{-1 -2 moveto -2 -1 -2 1 -1 2 1 2 2 1 2 -1 1 -2 7",
    "{lineto}repeat closepath}",
    "{0 -2 0 2 -2 0 2 0 -2 -2 2 2 -2 2 2 -2 4{moveto lineto}repeat}",
    "ifelse}ifelse}ifelse}ifelse}ifelse}ifelse}ifelse}ifelse pop",
    "stroke grestore}def",
    "/Pdict 32 dict def/PdB{Pdict begin}def",
    "/ClP{closepath gsave eoclip PdB}def Pdict begin",
};

// The predefined patterns, after the raster resolution.
constexpr std::string_view kPatterns[] = {
    "/Ppat [<77afddaf77ffddff><0777777707fffdff><efd7bb6dbbd7effe>",
    "<70afdfaf70777777><f7f7c1dd1cddc1f7><e3ddbe7f7f7fbedd><e7dbbd7ee7dbbd7e>",
    "<77bbddeeeeddbb77><e0eeeeee0eeeeeee><007f7f7f00f7f7f7><eef5fbf7efdfbf5f>",
    "<77afdfeff7fbfdfa><8850225088002200><f8888888f8000200><1028449244281001>",
    "<8f5020508f888888><08083e22e3223e08><1c22418080804122><1824428118244281>",
    "<8844221111224488><1f111111f1111111><ff808080ff080808><110a0408102040a0>",
    "<8850201008040205><0000000000000000><ffffffffffffffff>] def",
    "/PmX [8 0 0 1 0 0] def/UmX/ImX/SmX 3{matrix def}repeat",
};

// Pattern storage, image operator and sample unpacking: grey variant.
constexpr std::string_view kGreyUnpack[] = {
    "/Urp [5{1024 string}repeat]def/Upl 5 array def/rpat 1024 string def",
    "/GiM{image}def",
    "/UnP{/ind 0 def{dup 128 gt{127 and{rpat ind lst put/ind ind 1 add def}",
    "repeat}{1 bitshift dup 128 gt{1 add}if/lst exch def rpat ind lst put",
    "/ind ind 1 add def}ifelse}forall}def end",
    "/Fpdf{/ny exch def/ind exch def",
};

// The same for colour: three planes, each with its own runs.
std::string colour_unpack()
{
    // Fifteen strings serve five pattern slots with three planes each: the text that follows in
    // PSPROL looks up red at slot, green at slot + 5 and blue at slot + 10, so slot 2 uses strings
    // 2, 7 and 12. The counters ncr, ncg and ncb start at 1, which makes the decoder read a byte
    // for each plane at the first sample.
    std::string text = "/Urp [15{1024 string}repeat]def/Upl 5 array def\n"
                       "/rpat/gpat/bpat 3{1024 string def}repeat\n"
                       "/GiM{true 3 colorimage}def\n"
                       "/ncr/ncg/ncb 3{1 def}repeat/lsr/lsg/lsb 3{0 def}repeat\n"
                       "/UnP{/org exch def/ind 0 def/iin 0 def nx{bpat ind gpat ind rpat ind\n";
    // The procedure has just pushed bpat, gpat and rpat, each with the index, and every pass ends
    // in a put that takes the topmost pair. The planes must therefore run red, green, blue, the
    // reverse of the pushes and the order in which put_packed writes its bytes.
    for (const char plane : {'r', 'g', 'b'}) {
        const std::string nc = std::string("nc") + plane;
        const std::string ls = std::string("ls") + plane;
        // A counter of 1 means the plane's last byte is used up. A byte above 128 is then a run
        // that includes the current sample: 131 sets the counter to 3, this sample and the next
        // two repeat the last value, and the counter is back at 1 for the following one.
        text += nc + " 1 eq{org iin get/iin iin 1 add def dup 128 gt\n";
        // A literal byte is half the colour value. Doubling restores it, and the added 1 lets the
        // top of the range be reached: 127 becomes 254, then 255, while 64 becomes 128 and stays
        // there.
        text += "{127 and/" + nc + " exch def}{1 bitshift dup 128 gt{1 add}if/" + ls + " exch def}\n";
        text += "ifelse}{/" + nc + " " + nc + " 1 sub def}ifelse " + ls + " put\n";
    }
    // The end closes the Pdict that the last line of kPaths opened, so the unpacking names live in
    // Pdict and Fpdf, begun next, goes into Kr$Dict.
    text += "/ind ind 1 add def}repeat}def end\n";
    // Only the head of Fpdf: the caller has to go on with the procedure's body at once. The
    // operands come off the stack from the last to the first, so a fill gives the red, green and
    // blue pattern numbers and then the height.
    text += "/Fpdf{/ny exch def/ind exch def/idg exch def/idr exch def\n";
    return text;
}

// The table entries carry no line end, and the one added here also separates words: without it
// "findfont" and the "def" that begins the next entry of kFontProcedures would run together.
void put_lines(std::span<const std::string_view> lines)
{
    for (const std::string_view line : lines) {
        put(line);
        put_char('\n');
    }
}

// Writes one header comment whose value comes from DRVTXT. Both parts pass through put, so a '^'
// in the value would come out as a line break.
void put_text_line(std::string_view label, int code)
{
    std::string text;
    int length = 0;
    kirodrv::DRVTXT(code, text, length);
    put(label);
    // Only the first length characters count. A length beyond the text is harmless, since substr
    // stops at the end.
    put(std::string_view(text).substr(0, static_cast<std::size_t>(length)));
    put_char('\n');
}

}  // namespace

// Writes everything from the first byte to the end of the setup section. The sheet, margins,
// orientation, colour, showpage and resolution settings in the state must be final before the
// call, because they are written into the procedures as constants. The pieces depend on their
// order: some open a dictionary or a procedure that a later piece closes.
void PSPROL()
{
    State& s = state();
    put("%!PS-Adobe-2.0 EPSF-1.2\n%%Title: KIRO-F PostScript file\n");
    put_text_line("%%Creator: ", 1);
    put_text_line("%%CreationDate: ", 5);
    put_text_line("%%For: ", 2);
    // Neither the page count nor the box is known yet; "(atend)" sends the reader to the trailer
    // for them.
    put("%%Pages: (atend)\n%%BoundingBox: (atend)\n");
    // The sheet and how the picture lies on it, for readers and printers.
    put("%%DocumentMedia: " + s.media + " ");
    put_int(s.sheet_width);
    put_int(s.sheet_height);
    put("0 () ()\n");
    put(s.landscape ? "%%Orientation: Landscape\n" : "%%Orientation: Portrait\n");
    put("%%EndComments\n");
    // The page start turns a landscape picture by -90 degrees on the sheet:
    // a reader turns the sheet back by a quarter turn to show it upright.
    if (s.landscape)
        put("%%BeginDefaults\n%%ViewingOrientation: 0 -1 1 0\n%%EndDefaults\n");
    // The save object is kept outside Kr$Dict, where the trailer still finds it after Kr$End has
    // closed the dictionary.
    put("save/Kr$Ps exch def/Kr$Sta{Kr$Dict begin}def\n");
    // The names defined below, with those the procedures set while running, nearly fill the 52
    // places. Raise the number when adding procedures, since a Level 1 interpreter stops with
    // dictfull.
    put("/Kr$Dict 52 dict def Kr$Dict begin/Kr$End{end}def\n");
    // Each page runs between a save and its restore, so whatever the body defines on a page, fonts
    // included, is gone on the next one and has to be defined again.
    put("/PgSta{/krag save def ");
    // After the turn by -90 degrees the picture's x axis runs down the sheet and its y axis to the
    // right, so the origin goes to the upper end: a point at x = 1000 dots lies 240 units below
    // it.
    if (s.landscape) {
        put_int(s.mx);
        put_int(s.W + s.my);
        put("translate -90 rotate\n");
    } else {
        put_int(s.mx);
        put_int(s.my);
        put("translate\n");
    }
    // 0.24 is 72 / 300, so 300 dots make 72 PostScript units, one inch. The restore leaves the
    // marks already painted, so showpage can follow it.
    put(s.showpage ? "0.24 dup scale}def/PgEnd{krag restore showpage}def\n"
                   : "0.24 dup scale}def/PgEnd{krag restore}def\n");
    put_lines(kFontProcedures);
    // Just one of the two colour procedures exists in a file, so the body must choose by the same
    // s.colour.
    put(s.colour ? "/RGB{setrgbcolor}def\n" : "/Gv{setgray}def\n");
    // The last entry leaves Pdict open: PxR, the pattern table and the unpacking procedure that
    // follow are stored there.
    put_lines(kPaths);
    put("/PxR 300 ");
    // The resolution is rounded to a whole number, so PxR can differ a little from s.p: 7 gives
    // 300 43 div, about 6.98, while 4 gives 300 75 div, exactly 4.
    put_int(static_cast<long>(300.0 / s.p + 0.5));
    put("div def\n");
    put_lines(kPatterns);
    if (s.colour) {
        put(colour_unpack());
        // Completes the Fpdf that colour_unpack began. Fpdf and Fudf paint a row of tiles, moving
        // one tile to the right after each. UdP stores a pattern for Fudf and takes its slot
        // number from the stack only after UnP, which uses ind as its own write index.
        put("PmX 3 ny put translate 8 PxR mul ny PxR mul scale{8 ny 1 PmX\n"
            "Ppat idr get Ppat idg get\n"
            "Ppat ind get GiM 1 0 translate}repeat end grestore}def\n"
            "/Fudf{/ny exch def/nx exch def/ind exch def UmX 0 nx put UmX 3 ny neg put\n"
            "translate nx PxR mul ny PxR mul scale/LeN Upl ind get def\n"
            "/PbT 10/PgT 5/PrT 0 3{ind add Urp exch get 0 LeN getinterval def}repeat\n"
            "{nx ny 8 UmX PrT PgT PbT GiM 1 0 translate}repeat end grestore}def\n"
            "/UdP{PdB/nx exch def UnP/ind exch def 10 bpat 5 gpat 0 rpat\n"
            "3{0 nx getinterval exch ind add Urp exch get cvs pop}repeat\n"
            "Upl ind nx put end}def\n");
    } else {
        // The grey decoder counts differently from the colour one: a run gives the repeats after
        // the literal. Five samples of level 127 arrive as 7f 84, one value and 132 - 128 = 4
        // more. A string may unpack to at most 1024 samples, the size of rpat.
        put_lines(kGreyUnpack);
        put("PmX 3 ny put translate 8 PxR mul ny PxR mul scale{8 ny 1 PmX\n"
            "Ppat ind get GiM 1 0 translate}repeat end grestore}def\n"
            "/Fudf{/ny exch def/nx exch def/ind exch def UmX 0 nx put UmX 3 ny neg put\n"
            "translate nx PxR mul ny PxR mul scale/PrT Urp ind get 0 Upl ind get\n"
            "getinterval def{nx ny 8 UmX PrT GiM 1 0 translate}repeat end grestore}def\n"
            "/UdP{PdB/nx exch def UnP/ind exch def\n"
            "rpat 0 nx getinterval Urp ind get cvs pop Upl ind nx put end}def\n");
    }
    // PsS keeps the matrix in SmX, and PxW puts it back after each string, so every raster row is
    // placed by its own x and y.
    put("/PxS{/PwS save def PdB}def/PxE{end PwS restore}def\n"
        "/PsS{PxS SmX currentmatrix pop}def\n"
        "/PxW{/nx exch def UnP translate ImX 0 nx put\n");
    // PhP relies on the scale and nx that PhS set once, and steps down one row after each string
    // instead of taking a position.
    put(s.colour ? "nx PxR mul PxR scale nx 1 8 ImX rpat gpat bpat GiM SmX setmatrix}def\n"
                   "/PhP{UnP nx 1 8 ImX rpat gpat bpat GiM 0 -1 translate}def\n"
                 : "nx PxR mul PxR scale nx 1 8 ImX rpat GiM SmX setmatrix}def\n"
                   "/PhP{UnP nx 1 8 ImX rpat GiM 0 -1 translate}def\n");
    // The end closes Kr$Dict as opened for the definitions; Kr$Sta opens it again for the pages,
    // until the trailer's Kr$End.
    put("/PhS{PxS/nx exch def translate scale ImX 0 nx put}def\nend\nKr$Sta\n%%EndProlog\n");
    // The sheet asked of the output device; one that has no such size, or
    // an interpreter without setpagedevice, passes over the request.
    put("%%BeginSetup\n[{\n%%BeginFeature: *PageSize " + s.media + "\n<</PageSize [");
    put_int(s.sheet_width);
    // put_digits adds no blank, so the bracket follows the height directly.
    put_digits(s.sheet_height);
    // The mark set before the procedure lets cleartomark remove the result of stopped along with
    // anything a failed request left on the stack.
    put("]>> setpagedevice\n%%EndFeature\n} stopped cleartomark\n%%EndSetup\n");
}

}  // namespace kirops::detail
