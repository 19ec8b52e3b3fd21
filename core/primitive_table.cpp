/*
 * Holds the fixed list of primitives and, beside it, the functions that carry them out. A row's
 * position in the list is the primitive's index, and the arrays here are parallel to the list, so
 * one index selects the entry, its function, its shortcuts and its flags. Start-up code attaches
 * functions by name through the bind calls, which turn the name into a row; running code then asks
 * by index, with no name lookup. Until a primitive is bound, its slot holds a placeholder that
 * raises an error, so calling it is still well defined. Binding has to come before the first use
 * of the primitive or shortcut concerned.
 */
#include "core/primitive_table.h"

#include "core/errors.h"
#include "core/run_state.h"

#include <array>
#include <optional>
#include <unordered_map>

namespace kestrel {

namespace {

// The position of a row matters, its alphabetical place does not: "*" is index 0, "+" is 1, "-" is
// 2, and "<=" comes after ">" without harm because names are found through a map. Inserting a row
// shifts the index of all rows after it, so code should get an index from the table or by name and
// not write it as a number. Synonyms are rows of their own: binding "forward" leaves "fd" on the
// placeholder until it is bound too.
constexpr PrimitiveEntry kTable[] = {
    {"*", 1, 1, 1, 7},
    {"+", 1, 1, 1, 6},
    {"-", 1, 1, 1, 6},
    {"--", 1, 1, 1, 8},
    {".defmacro", 2, 2, 2, 4},
    {".eq", 2, 2, 2, 4},
    {".macro", -1, -1, -1, 4},
    {".maybeoutput", 1, 1, 1, 2},
    {".setbf", 2, 2, 2, 4},
    {".setfirst", 2, 2, 2, 4},
    {".setitem", 3, 3, 3, 4},
    {"/", 1, 1, 1, 7},
    {"<", 2, 2, 2, 5},
    {"=", 2, 2, 2, 5},
    {">", 2, 2, 2, 5},
    {"<=", 2, 2, 2, 5},
    {"<>", 2, 2, 2, 5},
    {">=", 2, 2, 2, 5},
    {"?", 0, 0, 1, 4},
    {"activearea", 0, 0, 0, 4},
    {"allopen", 0, 0, 0, 4},
    {"and", 0, 2, -1, 4},
    {"apply", 2, 2, 2, 3},
    {"arccos", 1, 1, 1, 4},
    {"arcsin", 1, 1, 1, 4},
    {"arctan", 1, 1, 2, 4},
    {"array", 1, 1, 2, 4},
    {"arrayp", 1, 1, 1, 4},
    {"array?", 1, 1, 1, 4},
    {"ascii", 1, 1, 1, 4},
    {"ashift", 2, 2, 2, 4},
    {"back", 1, 1, 1, 4},
    {"backslashedp", 1, 1, 1, 4},
    {"backslashed?", 1, 1, 1, 4},
    {"beforep", 2, 2, 2, 4},
    {"before?", 2, 2, 2, 4},
    {"bf", 1, 1, 1, 4},
    {"bfs", 1, 1, 1, 4},
    {"bitand", 0, 2, -1, 4},
    {"bitblock", 2, 2, 2, 4},
    {"bitcopy", 2, 2, 2, 4},
    {"bitcut", 2, 2, 2, 4},
    {"bitfit", 2, 2, 2, 4},
    {"bitindex", 0, 0, 0, 4},
    {"bitload", 1, 1, 1, 4},
    {"bitloadsize", 1, 1, 1, 4},
    {"bitsize", 0, 0, 0, 4},
    {"bitmapturtle", 0, 0, 0, 4},
    {"bitmode", 0, 0, 0, 4},
    {"bitnot", 1, 1, 1, 4},
    {"bitor", 0, 2, -1, 4},
    {"bitpaste", 0, 0, 0, 4},
    {"bitpastetoindex", 3, 3, 3, 4},
    {"bitsave", 1, 1, 2, 4},
    {"bitxor", 0, 2, -1, 4},
    {"bk", 1, 1, 1, 4},
    {"bl", 1, 1, 1, 4},
    {"buried", 0, 0, 0, 4},
    {"bury", 1, 1, 1, 4},
    {"butfirst", 1, 1, 1, 4},
    {"butfirsts", 1, 1, 1, 4},
    {"butlast", 1, 1, 1, 4},
    {"buttoncreate", 8, 8, 8, 4},
    {"buttondelete", 1, 1, 1, 4},
    {"buttonenable", 2, 2, 2, 4},
    {"buttonupdate", 2, 2, 2, 4},
    {"buttonp", 0, 0, 0, 4},
    {"button?", 0, 0, 0, 4},
    {"bye", 0, 0, 0, 4},
    {"catch", 2, 2, 2, 3},
    {"char", 1, 1, 1, 4},
    {"chdir", 1, 1, 1, 4},
    {"checkboxcreate", 8, 8, 8, 4},
    {"checkboxdelete", 1, 1, 1, 4},
    {"checkboxenable", 2, 2, 2, 4},
    {"checkboxget", 1, 1, 1, 4},
    {"checkboxset", 2, 2, 2, 4},
    {"clean", 0, 0, 0, 4},
    {"clearpalette", 0, 0, 0, 4},
    {"clearscreen", 0, 0, 0, 4},
    {"cleartext", 0, 0, 0, 4},
    {"cleartimer", 1, 1, 1, 4},
    {"close", 1, 1, 1, 4},
    {"closeall", 0, 0, 0, 4},
    {"co", 512, 1, 1, 4},
    {"comboboxaddstring", 2, 2, 2, 4},
    {"comboboxcreate", 6, 6, 6, 4},
    {"comboboxdelete", 1, 1, 1, 4},
    {"comboboxenable", 2, 2, 2, 4},
    {"comboboxdeletestring", 2, 2, 2, 4},
    {"comboboxgettext", 1, 1, 1, 4},
    {"comboboxsettext", 2, 2, 2, 4},
    {"contents", 0, 0, 0, 4},
    {"continue", 512, 1, 1, 4},
    {"copydef", 2, 2, 2, 4},
    {"cos", 1, 1, 1, 4},
    {"count", 1, 1, 1, 4},
    {"cs", 0, 0, 0, 4},
    {"ct", 0, 0, 0, 4},
    {"cursor", 0, 0, 0, 4},
    {"debugwindows", 0, 0, 1, 4},
    {"define", 2, 2, 2, 4},
    {"definedp", 1, 1, 1, 4},
    {"defined?", 1, 1, 1, 4},
    {"dialogcreate", 8, 8, 8, 4},
    {"dialogenable", 2, 2, 2, 4},
    {"dialogdelete", 1, 1, 1, 4},
    {"dialogfileopen", 1, 1, 1, 4},
    {"dialogfilesave", 1, 1, 1, 4},
    {"difference", 2, 2, 2, 4},
    {"directories", 0, 0, 0, 4},
    {"dllcall", 1, 1, 2, 4},
    {"dllfree", 0, 0, 1, 4},
    {"dllload", 1, 1, 1, 4},
    {"down", 1, 1, 1, 4},
    {"downpitch", 1, 1, 1, 4},
    {"dribble", 1, 1, 1, 4},
    {"ed", 1, 1, 1, 4},
    {"edit", 1, 1, 1, 4},
    {"ellipsearc", 4, 4, 4, 4},
    {"emptyp", 1, 1, 1, 4},
    {"empty?", 1, 1, 1, 4},
    {"eofp", 0, 0, 0, 4},
    {"eof?", 0, 0, 0, 4},
    {"equalp", 2, 2, 2, 4},
    {"equal?", 2, 2, 2, 4},
    {"er", 1, 1, 1, 4},
    {"erase", 1, 1, 1, 4},
    {"erasefile", 1, 1, 1, 4},
    {"erf", 1, 1, 1, 4},
    {"error", 0, 0, 0, 4},
    {"eventcheck", 0, 0, 0, 4},
    {"exp", 1, 1, 1, 4},
    {"fd", 1, 1, 1, 4},
    {"fence", 0, 0, 0, 4},
    {"fill", 0, 0, 1, 4},
    {"files", 0, 0, 0, 4},
    {"first", 1, 1, 1, 4},
    {"firsts", 1, 1, 1, 4},
    {"floodcolor", 0, 0, 0, 4},
    {"fontfacenames", 0, 0, 0, 4},
    {"forever", 1, 1, 1, 3},
    {"form", 3, 3, 3, 4},
    {"forward", 1, 1, 1, 4},
    {"fput", 2, 2, 2, 4},
    {"fs", 0, 0, 0, 4},
    {"fullscreen", 0, 0, 0, 4},
    {"fulltext", 1, 1, 1, 4},
    {"getfocus", 0, 0, 0, 4},
    {"gifload", 1, 1, 1, 4},
    {"gifsize", 1, 1, 1, 4},
    {"gifsave", 1, 1, 6, 4},
    {"gprop", 2, 2, 2, 4},
    {"greater?", 2, 2, 2, 4},
    {"greaterequal?", 2, 2, 2, 4},
    {"greaterequalp", 2, 2, 2, 4},
    {"greaterp", 2, 2, 2, 4},
    {"groupboxcreate", 6, 6, 6, 4},
    {"groupboxdelete", 1, 1, 1, 4},
    {"halt", 0, 0, 0, 4},
    {"heading", 0, 0, 0, 4},
    {"help", 512, 1, 1, 4},
    {"hideturtle", 0, 0, 0, 4},
    {"home", 0, 0, 0, 4},
    {"ht", 0, 0, 0, 4},
    {"if", 2, 2, 3, 3},
    {"ifelse", 3, 3, 3, 3},
    {"iff", 1, 1, 1, 3},
    {"iffalse", 1, 1, 1, 3},
    {"ift", 1, 1, 1, 3},
    {"iftrue", 1, 1, 1, 3},
    {"ingameport", 1, 1, 2, 4},
    {"inport", 1, 1, 1, 4},
    {"inportb", 1, 1, 1, 4},
    {"int", 1, 1, 1, 4},
    {"item", 2, 2, 2, 4},
    {"keyboardoff", 0, 0, 0, 4},
    {"keyboardon", 1, 1, 2, 4},
    {"keyboardvalue", 0, 0, 0, 4},
    {"keyp", 0, 0, 0, 4},
    {"key?", 0, 0, 0, 4},
    {"label", 1, 1, 1, 4},
    {"labelfont", 0, 0, 0, 4},
    {"labelsize", 1, 1, 1, 4},
    {"last", 1, 1, 1, 4},
    {"left", 1, 1, 1, 4},
    {"leftroll", 1, 1, 1, 4},
    {"less?", 2, 2, 2, 4},
    {"lessequal?", 2, 2, 2, 4},
    {"lessequalp", 2, 2, 2, 4},
    {"lessp", 2, 2, 2, 4},
    {"light", 0, 0, 0, 4},
    {"list", 0, 2, -1, 4},
    {"listboxaddstring", 2, 2, 2, 4},
    {"listboxcreate", 6, 6, 6, 4},
    {"listboxenable", 2, 2, 2, 4},
    {"listboxdelete", 1, 1, 1, 4},
    {"listboxdeletestring", 2, 2, 2, 4},
    {"listboxgetselect", 1, 1, 1, 4},
    {"listp", 1, 1, 1, 4},
    {"list?", 1, 1, 1, 4},
    {"ln", 1, 1, 1, 4},
    {"load", 1, 1, 1, 4},
    {"local", 1, 1, -1, 4},
    {"log10", 1, 1, 1, 4},
    {"logoversion", 0, 0, 0, 4},
    {"lowercase", 1, 1, 1, 4},
    {"lput", 2, 2, 2, 4},
    {"lr", 1, 1, 1, 4},
    {"lshift", 2, 2, 2, 4},
    {"lt", 1, 1, 1, 4},
    {"machine", 0, 0, 0, 4},
    {"macrop", 1, 1, 1, 4},
    {"macro?", 1, 1, 1, 4},
    {"make", 2, 2, 2, 4},
    {"mci", 1, 1, 2, 4},
    {"member", 2, 2, 2, 4},
    {"memberp", 2, 2, 2, 4},
    {"member?", 2, 2, 2, 4},
    {"messagebox", 2, 2, 2, 4},
    {"midiclose", 0, 0, 0, 4},
    {"midimessage", 1, 1, 1, 4},
    {"midiopen", 0, 0, 1, 4},
    {"minus", 1, 1, 1, 4},
    {"mkdir", 1, 1, 1, 4},
    {"modulo", 2, 2, 2, 4},
    {"mouseoff", 0, 0, 0, 4},
    {"mouseon", 5, 5, 5, 4},
    {"mousepos", 0, 0, 0, 4},
    {"namep", 1, 1, 1, 4},
    {"name?", 1, 1, 1, 4},
    {"names", 0, 0, 0, 4},
    {"netacceptoff", 0, 0, 0, 4},
    {"netaccepton", 3, 3, 3, 4},
    {"netacceptreceivevalue", 0, 0, 0, 4},
    {"netacceptsendvalue", 1, 1, 1, 4},
    {"netconnectoff", 0, 0, 0, 4},
    {"netconnecton", 4, 4, 4, 4},
    {"netconnectreceivevalue", 0, 0, 0, 4},
    {"netconnectsendvalue", 1, 1, 1, 4},
    {"netshutdown", 0, 0, 0, 4},
    {"netstartup", 0, 0, 1, 4},
    {"nobitmapturtle", 0, 0, 0, 4},
    {"nodes", 0, 0, 0, 4},
    {"nodribble", 0, 0, 0, 4},
    {"nostatus", 0, 0, 0, 4},
    {"not", 1, 1, 1, 4},
    {"notequal?", 2, 2, 2, 4},
    {"notequalp", 2, 2, 2, 4},
    {"noyield", 0, 0, 0, 4},
    {"numberp", 1, 1, 1, 4},
    {"number?", 1, 1, 1, 4},
    {"op", 1, 1, 1, 1},
    {"openappend", 1, 1, 2, 4},
    {"openread", 1, 1, 2, 4},
    {"openupdate", 1, 1, 2, 4},
    {"openwrite", 1, 1, 2, 4},
    {"or", 0, 2, -1, 4},
    {"outport", 2, 2, 2, 4},
    {"outportb", 2, 2, 2, 4},
    {"output", 1, 1, 1, 1},
    {"parse", 1, 1, 1, 4},
    {"pause", 0, 0, 0, 4},
    {"pc", 0, 0, 0, 4},
    {"pd", 0, 0, 0, 4},
    {"pe", 0, 0, 0, 4},
    {"pencolor", 0, 0, 0, 4},
    {"pendown", 0, 0, 0, 4},
    {"pendownp", 0, 0, 0, 4},
    {"pendown?", 0, 0, 0, 4},
    {"penerase", 0, 0, 0, 4},
    {"penmode", 0, 0, 0, 4},
    {"penpaint", 0, 0, 0, 4},
    {"penpattern", 0, 0, 0, 4},
    {"penreverse", 0, 0, 0, 4},
    {"pensize", 0, 0, 0, 4},
    {"penup", 0, 0, 0, 4},
    {"perspective", 0, 0, 0, 4},
    {"pitch", 0, 0, 0, 4},
    {"pixel", 0, 0, 0, 4},
    {"playwave", 2, 2, 2, 4},
    {"plist", 1, 1, 1, 4},
    {"plists", 0, 0, 0, 4},
    {"po", 1, 1, 1, 4},
    {"popdir", 0, 0, 0, 4},
    {"polystart", 0, 0, 0, 4},
    {"polyend", 0, 0, 0, 4},
    {"polyview", 0, 0, 0, 4},
    {"portclose", 0, 0, 0, 4},
    {"portflush", 1, 1, 1, 4},
    {"portmode", 1, 1, 1, 4},
    {"portopen", 1, 1, 1, 4},
    {"portreadarray", 2, 2, 2, 4},
    {"portreadchar", 0, 0, 0, 4},
    {"portwritearray", 2, 2, 2, 4},
    {"portwritechar", 1, 1, 1, 4},
    {"pos", 0, 0, 0, 4},
    {"posxyz", 0, 0, 0, 4},
    {"pot", 1, 1, 1, 4},
    {"power", 2, 2, 2, 4},
    {"pprop", 3, 3, 3, 4},
    {"ppt", 0, 0, 0, 4},
    {"pr", 0, 1, -1, 4},
    {"primitivep", 1, 1, 1, 4},
    {"primitive?", 1, 1, 1, 4},
    {"print", 0, 1, -1, 4},
    {"procedurep", 1, 1, 1, 4},
    {"procedure?", 1, 1, 1, 4},
    {"proplistp", 1, 1, 1, 4},
    {"proplist?", 1, 1, 1, 4},
    {"procedures", 0, 0, 0, 4},
    {"product", 0, 2, -1, 4},
    {"pu", 0, 0, 0, 4},
    {"px", 0, 0, 0, 4},
    {"questionbox", 2, 2, 2, 4},
    {"quotient", 1, 2, 2, 4},
    {"radarccos", 1, 1, 1, 4},
    {"radarcsin", 1, 1, 1, 4},
    {"radarctan", 1, 1, 2, 4},
    {"radcos", 1, 1, 1, 4},
    {"radiobuttoncreate", 8, 8, 8, 4},
    {"radiobuttonenable", 2, 2, 2, 4},
    {"radiobuttondelete", 1, 1, 1, 4},
    {"radiobuttonget", 1, 1, 1, 4},
    {"radiobuttonset", 2, 2, 2, 4},
    {"radsin", 1, 1, 1, 4},
    {"radtan", 1, 1, 1, 4},
    {"random", 1, 1, 1, 4},
    {"rawascii", 1, 1, 1, 4},
    {"rc", 0, 0, 0, 4},
    {"rcs", 1, 1, 1, 4},
    {"readchar", 0, 0, 0, 4},
    {"readchars", 1, 1, 1, 4},
    {"reader", 0, 0, 0, 4},
    {"readlist", 0, 0, 0, 4},
    {"readpos", 0, 0, 0, 4},
    {"readword", 0, 0, 0, 4},
    {"remainder", 2, 2, 2, 4},
    {"remprop", 2, 2, 2, 4},
    {"repcount", 0, 0, 0, 4},
    {"repeat", 2, 2, 2, 3},
    {"rerandom", 0, 0, 1, 4},
    {"right", 1, 1, 1, 4},
    {"rightroll", 1, 1, 1, 4},
    {"rl", 0, 0, 0, 4},
    {"rmdir", 1, 1, 1, 4},
    {"roll", 0, 0, 0, 4},
    {"round", 1, 1, 1, 4},
    {"rr", 1, 1, 1, 4},
    {"rt", 1, 1, 1, 4},
    {"run", 1, 1, 1, 3},
    {"runparse", 1, 1, 1, 4},
    {"runresult", 1, 1, 1, 3},
    {"rw", 0, 0, 0, 4},
    {"save", 1, 1, 1, 4},
    {"screencolor", 0, 0, 0, 4},
    {"scrollbarcreate", 7, 7, 7, 4},
    {"scrollbarenable", 2, 2, 2, 4},
    {"scrollbardelete", 1, 1, 1, 4},
    {"scrollbarget", 1, 1, 1, 4},
    {"scrollbarset", 4, 4, 4, 4},
    {"scrollx", 1, 1, 1, 4},
    {"scrolly", 1, 1, 1, 4},
    {"scrunch", 0, 0, 0, 4},
    {"se", 0, 2, -1, 4},
    {"selectbox", 2, 2, 2, 4},
    {"sentence", 0, 2, -1, 4},
    {"setactivearea", 1, 1, 1, 4},
    {"setbitindex", 1, 1, 1, 4},
    {"setbitmode", 1, 1, 1, 4},
    {"setclip", 3, 3, 3, 4},
    {"setcursornowait", 0, 0, 0, 4},
    {"setcursorwait", 0, 0, 0, 4},
    {"setfc", 1, 1, 1, 4},
    {"setfloodcolor", 1, 1, 1, 4},
    {"setfocus", 1, 1, 1, 4},
    {"seth", 1, 1, 1, 4},
    {"setheading", 1, 1, 1, 4},
    {"setitem", 3, 3, 3, 4},
    {"setlabelfont", 1, 1, 1, 4},
    {"setlight", 1, 1, 1, 4},
    {"setmargins", 1, 1, 1, 4},
    {"setpc", 1, 1, 1, 4},
    {"setpencolor", 1, 1, 1, 4},
    {"setpenpattern", 1, 1, 1, 4},
    {"setpensize", 1, 1, 1, 4},
    {"setpitch", 1, 1, 1, 4},
    {"setpixel", 1, 1, 1, 4},
    {"setpos", 1, 1, 1, 4},
    {"setposxyz", 1, 1, 1, 4},
    {"setread", 1, 1, 1, 4},
    {"setreadpos", 1, 1, 1, 4},
    {"setroll", 1, 1, 1, 4},
    {"setsc", 1, 1, 1, 4},
    {"setscreencolor", 1, 1, 1, 4},
    {"setscrunch", 2, 2, 2, 4},
    {"settimer", 3, 3, 3, 4},
    {"setturtle", 1, 1, 2, 4},
    {"setturtlemode", 1, 1, 1, 4},
    {"setwrite", 1, 1, 1, 4},
    {"setwritepos", 1, 1, 1, 4},
    {"setx", 1, 1, 1, 4},
    {"setxy", 2, 2, 2, 4},
    {"setxyz", 3, 3, 3, 4},
    {"sety", 1, 1, 1, 4},
    {"setz", 1, 1, 1, 4},
    {"shell", 1, 1, 2, 4},
    {"show", 0, 1, -1, 4},
    {"shownp", 0, 0, 0, 4},
    {"shown?", 0, 0, 0, 4},
    {"showturtle", 0, 0, 0, 4},
    {"sin", 1, 1, 1, 4},
    {"sound", 1, 1, 1, 4},
    {"splitscreen", 0, 0, 0, 4},
    {"sqrt", 1, 1, 1, 4},
    {"ss", 0, 0, 0, 4},
    {"st", 0, 0, 0, 4},
    {"standout", 1, 1, 1, 4},
    {"staticcreate", 7, 7, 7, 4},
    {"staticdelete", 1, 1, 1, 4},
    {"staticupdate", 2, 2, 2, 4},
    {"status", 0, 0, 0, 4},
    {"step", 1, 1, 1, 4},
    {"stepped", 0, 0, 0, 4},
    {"stop", 0, 0, 0, 0},
    {"substringp", 2, 2, 2, 4},
    {"substring?", 2, 2, 2, 4},
    {"sum", 0, 2, -1, 4},
    {"tan", 1, 1, 1, 4},
    {"test", 1, 1, 1, 4},
    {"text", 1, 1, 1, 4},
    {"textscreen", 0, 0, 0, 4},
    {"thing", 1, 1, 1, 4},
    {"throw", 1, 1, 3, 4},
    {"time", 0, 0, 0, 4},
    {"timemilli", 0, 0, 0, 4},
    {"to", -1, -1, -1, 4},
    {"tone", 2, 2, 2, 4},
    {"towards", 1, 1, 1, 4},
    {"towardsxyz", 1, 1, 1, 4},
    {"trace", 1, 1, 1, 4},
    {"traced", 0, 0, 0, 4},
    {"ts", 0, 0, 0, 4},
    {"turtle", 0, 0, 0, 4},
    {"turtlemode", 0, 0, 0, 4},
    {"turtles", 0, 0, 0, 4},
    {"type", 0, 1, -1, 4},
    {"unbury", 1, 1, 1, 4},
    {"unstep", 1, 1, 1, 4},
    {"untrace", 1, 1, 1, 4},
    {"up", 1, 1, 1, 4},
    {"uppercase", 1, 1, 1, 4},
    {"uppitch", 1, 1, 1, 4},
    {"wait", 1, 1, 1, 4},
    {"window", 0, 0, 0, 4},
    {"windowcreate", 8, 8, 8, 4},
    {"windowenable", 2, 2, 2, 4},
    {"windowdelete", 1, 1, 1, 4},
    {"windowfileedit", 2, 2, 2, 4},
    {"windowset", 2, 2, 2, 4},
    {"winhelp", 1, 1, 2, 4},
    {"word", 0, 2, -1, 4},
    {"wordp", 1, 1, 1, 4},
    {"word?", 1, 1, 1, 4},
    {"wrap", 0, 0, 0, 4},
    {"writepos", 0, 0, 0, 4},
    {"writer", 0, 0, 0, 4},
    {"yesnobox", 2, 2, 2, 4},
    {"yield", 0, 0, 0, 4},
    {"zoom", 1, 1, 1, 4},
};
// The compiler counts the rows of kTable itself, while the parallel arrays are sized by
// kPrimitiveCount. Adding or removing a row without changing that constant stops the build here;
// otherwise an index valid for the list could lie beyond the end of the arrays, or the loop in
// rowNamed could run past the list.
static_assert(std::size(kTable) == kPrimitiveCount);

// Stands in the slot of a primitive that has no function yet. It ignores its argument and takes
// the name for the error from the evaluator's current call, so one function can serve all unbound
// rows. Its address is also the mark that primitiveIsBuilt looks for, so it must not be bound as a
// real implementation.
NodeRef notBuiltYet(NodeRef) {
    return raiseError(ErrorKind::NotBuiltYet, evaluatorCurrentName());
}

// Fills the whole array with the placeholder, so that a slot fetched before binding can be called
// and reports an error.
std::array<PrimitiveFn, kPrimitiveCount> makeUnbound() {
    // The braces alone would leave null pointers, and calling one is undefined behaviour; the fill
    // below replaces them.
    std::array<PrimitiveFn, kPrimitiveCount> functions{};
    functions.fill(&notBuiltYet);
    return functions;
}

// This initialiser may run as late as program start, along with the static objects of other source
// files, whose order relative to this one is not fixed. Bindings therefore belong in code called
// from main onwards: one made by another file's static object could come first and be overwritten
// by the fill.
std::array<PrimitiveFn, kPrimitiveCount> functions = makeUnbound();

} // namespace

// The shortcut arrays start out empty, and an empty slot means that no such shortcut was bound;
// unlike the main functions they have no placeholder, so a reader must test a slot before calling
// it. They stand outside the unnamed namespace because the detail namespace gives them external
// linkage, which lets code in other source files index them directly.
IntegerPairFn detail::gIntegerPairs[kPrimitiveCount] = {};
PairFn detail::gPairShortcuts[kPrimitiveCount] = {};
SingleFn detail::gSingleShortcuts[kPrimitiveCount] = {};
NullaryFn detail::gNullaryShortcuts[kPrimitiveCount] = {};
UpdateFn detail::gUpdateShortcuts[kPrimitiveCount] = {};

namespace {
// Written together with the pair shortcut of the same row. False is also the starting value, so it
// does not tell a shortcut without effects from a row that has no shortcut.
bool shortcutEffects[kPrimitiveCount] = {};
// The same arrangement for update shortcuts: false stands both for a shortcut bound as not
// changing in place and for a row without one.
bool updatesInPlace[kPrimitiveCount] = {};
} // namespace

// The span refers to the static array and copies nothing, so it stays valid for the whole run. A
// position in it is the index that the other functions here expect.
std::span<const PrimitiveEntry> primitiveTable() {
    return kTable;
}

namespace {

// The row of each English name; the names of the table are distinct.
std::optional<std::size_t> rowNamed(std::string_view name) {
    // Built once, on the first lookup, and kept for later ones. The keys are views of names in the
    // static table, so they cannot dangle.
    static const std::unordered_map<std::string_view, std::size_t> rows = [] {
        std::unordered_map<std::string_view, std::size_t> map;
        // emplace keeps the first entry when a key repeats. If two rows had the same name, the
        // later one could never be bound and would stay on the placeholder, which is why the names
        // have to be distinct.
        for (std::size_t i = 0; i < kPrimitiveCount; ++i)
            map.emplace(kTable[i].name, i);
        return map;
    }();
    // The match is exact, including case: "print" is found, "PRINT" is not. Callers pass the name
    // spelled as in the table.
    auto found = rows.find(name);
    if (found == rows.end()) return std::nullopt;
    return found->second;
}

} // namespace

// Returns false and changes nothing when the table has no such name, so the caller can notice a
// misspelling. Binding a name again replaces the earlier function.
bool bindPrimitive(std::string_view name, PrimitiveFn function) {
    const auto row = rowNamed(name);
    // The function should not be null: a null slot differs from the placeholder, so
    // primitiveIsBuilt would report it as built.
    if (row) functions[*row] = function;
    return row.has_value();
}

// The index is not checked and must be below kPrimitiveCount. For an unbound primitive the result
// is the placeholder, so callers need no null test.
PrimitiveFn primitiveFunction(std::uint32_t index) {
    return functions[index];
}

// An unknown name is passed over silently, here and in the other shortcut binders; only
// bindPrimitive reports it. A shortcut is an addition to the main function and does not replace
// it: this leaves the slot in functions as it was.
void bindIntegerPair(std::string_view name, IntegerPairFn function) {
    if (const auto row = rowNamed(name)) detail::gIntegerPairs[*row] = function;
}

// Function and flag are stored in one step so that they always describe the same shortcut; binding
// again replaces both.
void bindPairShortcut(std::string_view name, PairFn function, bool hasEffects) {
    if (const auto row = rowNamed(name)) {
        detail::gPairShortcuts[*row] = function;
        shortcutEffects[*row] = hasEffects;
    }
}

// Speaks only of the pair shortcut. The integer pair, single, nullary and update binders do not
// touch this flag, so the answer says nothing about them. The index must be below kPrimitiveCount.
bool shortcutHasEffects(std::uint32_t index) {
    return shortcutEffects[index];
}

void bindSingleShortcut(std::string_view name, SingleFn function) {
    if (const auto row = rowNamed(name)) detail::gSingleShortcuts[*row] = function;
}

void bindNullaryShortcut(std::string_view name, NullaryFn function) {
    if (const auto row = rowNamed(name)) detail::gNullaryShortcuts[*row] = function;
}

// Keeps the function and its flag in step, as bindPairShortcut does, but in arrays of its own: a
// row may have both a pair and an update shortcut, with different flags.
void bindUpdateShortcut(std::string_view name, UpdateFn function, bool changesInPlace) {
    if (const auto row = rowNamed(name)) {
        detail::gUpdateShortcuts[*row] = function;
        updatesInPlace[*row] = changesInPlace;
    }
}

// Meaningful only once an update shortcut is bound for the row, since an unbound row also gives
// false. The index is not checked.
bool updateChangesInPlace(std::uint32_t index) {
    return updatesInPlace[index];
}

// False for just two primitives. In Logo, local creates variables belonging to the procedure that
// calls it, and test leaves a result there for iftrue and iffalse to use later, so both depend on
// the caller's frame. A new primitive that acts on its caller's frame has to be added to this
// condition.
bool primitiveRunsWithoutFrame(std::uint32_t index) {
    // Comparing names instead of indexes keeps the test right when rows are inserted; the
    // string_view makes != compare characters, not addresses.
    std::string_view name = kTable[index].name;
    return name != "local" && name != "test";
}

// Looks at the main function only. A row that has been given a shortcut but no bindPrimitive call
// still counts as not built.
bool primitiveIsBuilt(std::uint32_t index) {
    return functions[index] != &notBuiltYet;
}

} // namespace kestrel
