// session.cpp: the host commands of a script (the lines that begin with a
// '.') and the delivery of message lines to the current box.
#include "plexo/app/patch_file.hpp"
#include "plexo/app/platform.hpp"
#include "plexo/app/script.hpp"
#include "plexo/app/session.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace plexo_app {
namespace {

// Throws BadLine and does not return, so a check written as `if (bad) fail(...)` guards the lines
// below it. The throw also unwinds through act, whose guard objects still do their reporting.
[[noreturn]] void fail(const std::string &reason) { throw BadLine(reason); }

// As a command's `most`, this lifts the upper limit: no size_t is greater than it, so the "too
// many arguments" test in run_command cannot fire for that command.
constexpr size_t any_number = std::numeric_limits<size_t>::max();

// A word classed as a real is refused rather than truncated. `what` is the subject of the error
// sentence, so callers pass phrases such as "the inlet".
t_atom_long integer_word(const std::string &word, const char *what) {
    WordValue v = classify_word(word);
    if (v.kind != WordKind::integer) fail(std::string(what) + " must be an integer: " + word);
    return v.integer;
}

double number_word(const std::string &word, const char *what) {
    WordValue v = classify_word(word);
    // An integer word is widened to double, so X Y and W H may be typed with or without a decimal
    // point. For a word that is no number, x is a placeholder that the kind test below keeps from
    // being returned.
    double x = v.kind == WordKind::integer ? static_cast<double>(v.integer) : v.real;
    if ((v.kind != WordKind::integer && v.kind != WordKind::real) || !std::isfinite(x))
        fail(std::string(what) + " must be a finite number: " + word);
    return x;
}

std::vector<t_atom> atoms_of(const std::vector<std::string> &w, size_t first) {
    std::vector<t_atom> atoms;
    std::string bad;
    // On failure atoms_from_words leaves the offending word in `bad`, which the error quotes. The
    // words before `first` are the command and the arguments its handler has read already.
    if (!atoms_from_words(w, first, atoms, bad)) fail("integer out of the 64-bit range: " + bad);
    return atoms;
}

// Handler counts are 16-bit.
int16_t message_count(size_t n) {
    // The comparison is made on the size_t, before the narrowing: 32768 put straight into an
    // int16_t would come out as -32768.
    if (n > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
        fail("too many atoms in one message (at most 32767)");
    return static_cast<int16_t>(n);
}

t_class *class_named(const std::string &name) {
    t_class *c = plexo_class_find(name.c_str());
    if (!c) fail(unknown_class_reason(name));
    return c;
}

// The keys a pointer event names after X Y: names, or the host's MODIFIER_*
// bits as a number, ORed together.
t_atom_long modifier_words(const std::vector<std::string> &w, size_t first) {
    struct Key {
        const char *name;
        t_atom_long bit;
    };
    static constexpr Key keys[] = {
        {"shift", MODIFIER_SHIFT}, {"control", MODIFIER_CONTROL}, {"ctrl", MODIFIER_CONTROL},
        {"alt", MODIFIER_ALT},     {"option", MODIFIER_ALT},      {"command", MODIFIER_COMMAND},
        {"cmd", MODIFIER_COMMAND},
    };
    // The accepted number range is whatever fits in this mask. With the bits 1, 2, 4 and 8 the
    // mask is 15, so 5 means shift and alt, the same as the words `shift alt`, while 16 leaves a
    // bit outside the mask and is refused.
    constexpr t_atom_long all = MODIFIER_SHIFT | MODIFIER_CONTROL | MODIFIER_ALT | MODIFIER_COMMAND;
    t_atom_long modifiers = 0;
    for (size_t i = first; i < w.size(); ++i) {
        // Names are tried first and must match exactly, lower case included. Only a word that
        // matches none of them is read as a number, and names and numbers may be mixed, since each
        // is ORed into the same result.
        const Key *key = std::find_if(std::begin(keys), std::end(keys),
                                      [&](const Key &k) { return w[i] == k.name; });
        if (key != std::end(keys)) {
            modifiers |= key->bit;
            continue;
        }
        WordValue v = classify_word(w[i]);
        if (v.kind != WordKind::integer || v.integer < 0 || (v.integer & ~all) != 0)
            fail("unknown modifier key " + w[i] +
                 " (shift, control, alt, command, or their bits 1, 2, 4, 8 as a number)");
        modifiers |= v.integer;
    }
    return modifiers;
}

// Only the missing-handler status becomes an error here. Other statuses pass through, so a caller
// that cares about them must test them itself, as paint_box and cmd_getvalue do.
void check_handler(t_err status, const char *handler) {
    if (status == PLEXO_ERR_NO_HANDLER) fail(std::string("box has no ") + handler + " handler");
}

// Frees a dictionary when it leaves scope.
struct DictionaryDeleter {
    void operator()(t_dictionary *d) const { object_free(d); }
};
using DictionaryPtr = std::unique_ptr<t_dictionary, DictionaryDeleter>;

// "@NAME VALUE..." groups after the class name.
AttributeValues attribute_words(const std::vector<std::string> &w, size_t first) {
    AttributeValues attributes;
    size_t i = first;
    while (i < w.size()) {
        // Each turn of the loop begins on the word that should open a group. A value with no name
        // before it is refused here, and so is a lone "@", which has no name after the sign.
        if (w[i].size() < 2 || w[i][0] != '@') fail("expected @NAME VALUE... but found " + w[i]);
        // `end` stops at the next word that opens a group, or past the last word. For `.new C @a 1
        // 2 @b x` with first = 2, the first group has i = 2 and end = 5, the second i = 5 and end
        // = 7. Inside a group a lone "@" is a value.
        size_t end = i + 1;
        while (end < w.size() && !(w[end].size() > 1 && w[end][0] == '@')) ++end;
        if (end == i + 1) fail("attribute " + w[i] + " has no value");
        attributes.emplace_back(
            gensym(w[i].c_str() + 1),
            atoms_of(std::vector<std::string>(w.begin() + i + 1, w.begin() + end), 0));
        i = end;
    }
    return attributes;
}

// The attributes as a saved dictionary's entries.
DictionaryPtr dictionary_of(const AttributeValues &attributes) {
    // The pointer owns the dictionary before anything can throw, so each way out of here frees it
    // or hands it to the caller.
    DictionaryPtr d(dictionary_new());
    if (!d) fail("no memory for the box's dictionary");
    for (const auto &[name, atoms] : attributes)
        dictionary_appendatoms(d.get(), name, atoms.size(), atoms.data());
    return d;
}

// A word that becomes a file's name. A zero byte in it is refused here,
// before any check of its ending, so that the name checked is the name
// opened.
const std::string &file_name(const std::string &word) {
    // The result is a reference to the caller's own word, not a copy, so that word must outlive
    // its use. The commands pass an element of their word list, which lasts until they return.
    std::string fault = platform::file_name_fault(word);
    if (!fault.empty()) fail(fault);
    return word;
}

// The words of `.save`, `.load` or `.paint` with a file name in double
// quotes, which may hold blanks (inside, \" is a quote and \\ a
// backslash); false for any other line, whose words are split at blanks.
bool quoted_file_words(std::string_view line, std::vector<std::string> &w) {
    // The command is taken from the very start of the line up to the first blank. Lines without a
    // blank, or whose first argument does not open with a quote, return false with `w` untouched,
    // and the caller splits them itself.
    size_t at = line.find_first_of(" \t");
    if (at == std::string_view::npos) return false;
    std::string_view command = line.substr(0, at);
    if (command != ".save" && command != ".load" && command != ".paint") return false;
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos || line[at] != '"') return false;
    std::string name;
    for (++at;; ++at) {
        // The end test comes before line[at] is read, which keeps the index in range and turns a
        // missing closing quote into an error instead of a name that runs to the end of the line.
        if (at == line.size()) fail("the quoted file name has no closing quote");
        char c = line[at];
        if (c == '"') break;
        if (c == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\'))
            c = line[++at];
        name += c;
    }
    w = {std::string(command), name};
    // anything after the closing quote is one more argument, which the
    // count check refuses
    std::vector<std::string> rest = split_words(line.substr(at + 1));
    // For `.save "my file.json" x` the result is three words: `.save`, `my file.json` and `x`.
    // That is two arguments where the table allows one. An empty pair of quotes still counts as
    // one argument, an empty name.
    w.insert(w.end(), rest.begin(), rest.end());
    return true;
}

bool ends_with(const std::string &text, const char *suffix) {
    std::string s(suffix);
    // The size test must come first: with a text shorter than the suffix, the subtraction would
    // wrap round to a huge position. The comparison is case-sensitive, so ".PNG" does not match
    // ".png".
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// Paints the box once into a new view of `kind`.
ViewPtr paint_box(t_object *box, int kind, double scale) {
    ViewPtr v(plexo_view_new(kind, scale));
    if (!v) fail("the host could not make a view");
    t_err status = plexo_box_paint(box, v.get());
    // The status tests run from the particular to the general. Each one throws, so the size
    // messages at the end are reached only when neither a missing handler nor a missing backend
    // explains the failure.
    check_handler(status, "paint");
    if (status == PLEXO_ERR_NO_BACKEND)
        fail("this build of plexo cannot paint that kind of picture");
    // a vector picture has no pixels: only a size that is no number stops it
    if (status != ERR_NONE && kind == PLEXO_VIEW_SVG)
        fail("the box cannot be painted as an SVG at its size (its width and height must be "
             "finite)");
    if (status != ERR_NONE)
        fail("the box cannot be painted at its size (at most 32767 pixels a side and 64 million "
             "pixels in all)");
    return v;
}

// Edits (insertions, deletions, substitutions) from a to b, letters of
// either case taken as equal.
size_t edit_distance(const std::string &a, const std::string &b) {
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    };
    // One row of the usual edit-distance table is kept. After round i, row[j] is the distance from
    // the first i letters of `a` to the first j letters of `b`. The starting row is the cost of
    // building b's beginnings from nothing: 0, 1, 2 and so on.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the previous round's value here. It is saved before being
            // overwritten because the next column needs it as its diagonal, the cost before the
            // two current letters are compared.
            size_t above = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

namespace {

// Every loaded class's name and second names.
std::vector<std::string> loaded_class_names() {
    std::vector<std::string> names;
    // Both loops run until the host returns null for an index. A class's own name goes in ahead of
    // its second names, which matters to nearest_of, where the earlier of two equally near names
    // wins.
    for (t_atom_long i = 0; t_class *c = plexo_class_at(i); ++i) {
        names.push_back(c->c_sym->s_name);
        for (t_atom_long k = 0; const char *alias = plexo_class_alias(c, k); ++k)
            names.push_back(alias);
    }
    return names;
}

std::string nearest_of(const std::string &name, const std::vector<std::string> &names) {
    // A name a third of whose letters (at least two) are wrong is no typo.
    size_t allowed = std::max<size_t>(2, name.size() / 3);
    const std::string *nearest = nullptr;
    // Starting one above the limit lets the strict comparison accept a distance equal to it. A
    // name of 12 letters may be 4 edits away, one of 4 letters 2 edits. If nothing gets below this
    // start, the result is an empty string.
    size_t best = allowed + 1;
    for (const std::string &candidate : names)
        if (size_t d = edit_distance(name, candidate); d < best) best = d, nearest = &candidate;
    return nearest ? *nearest : "";
}

}  // namespace

// Returns an empty string when no loaded name is near enough, so a caller must test for that
// before offering a suggestion.
std::string nearest_class_name(const std::string &name) {
    return nearest_of(name, loaded_class_names());
}

std::string unknown_class_reason(const std::string &name) {
    // The names are gathered once and serve both the suggestion and the full list. The empty case
    // returns early, because then neither would tell the user anything and the cause is the module
    // loading.
    std::vector<std::string> names = loaded_class_names();
    std::string reason = "unknown class " + name;
    if (names.empty()) return reason + " (no classes are loaded: see --modules)";
    if (std::string nearest = nearest_of(name, names); !nearest.empty())
        reason += ": did you mean " + nearest + "?";
    std::string list;
    for (const std::string &candidate : names) list += (list.empty() ? "" : ", ") + candidate;
    return reason + " (loaded classes: " + list + ")";
}

// A box reports a refused allocation in its own terms ("can't find a
// resource"), or not at all; the host's console says what happened, once a
// line.
struct RefusalNote {
    // The host's refusal counter is read when the note is made and again when it is destroyed, and
    // the difference belongs to the operation between. Going from 3 to 5 posts "refused 2
    // allocations"; no change posts nothing.
    t_atom_long before = plexo_sysmem_refusals();
    ~RefusalNote() {
        t_atom_long n = plexo_sysmem_refusals() - before;
        if (n > 0)
            post("plexo: the host refused %lld allocation%s", static_cast<long long>(n),
                 n > 1 ? "s" : "");
    }
};

template <typename Operation>
auto Session::act(Operation operation) {
    // Session methods wrap themselves in act and also call one another. Only the outermost call
    // sets up the reporting below; inner ones just run their operation. A script line that ends in
    // send therefore gives one refusal note and one round of attribute changes, not one for each
    // level.
    if (depth_ > 0) return operation();
    // The order of these locals matters, since they are destroyed in reverse: first the depth
    // drops back, then the refusal note is posted, then the attribute changes are published, and
    // the reporting scope closes last, so that both still fall inside it.
    SessionEvents::Reporting reporting(events_);
    struct Depth {
        int &depth;
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    // the changes are reported whether the operation ends well or not
    struct Changes {
        Session &session;
        ~Changes() { session.report_attribute_changes(); }
    } changes{*this};
    RefusalNote note;
    Depth inside(depth_);
    return operation();
}

Session::Session(SessionEvents &events, double scale) : events_(events), scale_(scale) {}

Session::Session(Transcript &out, double scale) : Session(out.events(), scale) {}

Session::~Session() { close_patch(); }

void Session::close_patch() {
    // The closing runs inside act because freeing boxes can make the host post messages. The
    // destructor comes this way too, so events_ is used once more while the session is being
    // destroyed.
    act([&] { close_current_patch(); });
}

void Session::close_current_patch() {
    // The preset slots go before the boxes, because their records carry an object atom. Clearing
    // current_ at the end makes a later current() throw instead of handing out a freed box.
    for (auto &slot : presets_) plexo_preset_free(slot.second);
    presets_.clear();
    for (t_object *box : boxes_) plexo_box_free(box);
    boxes_.clear();
    current_ = nullptr;
}

// The one table of the host commands: the run, the count errors and the
// table in docs/plexo.md (a test holds the two together) all read it.
const std::vector<Session::Command> &Session::commands() {
    // The fields are the name, the usage text, the least and greatest number of words after the
    // name, the handler, and the description. The three pointer commands share one handler, which
    // tells them apart by w[0], so their names here and the comparisons in cmd_mouse must change
    // together.
    static const std::vector<Command> table = {
        {".new", ".new CLASS [@NAME VALUE...]...", 1, any_number, &Session::cmd_new,
         "makes a box from a saved dictionary holding the attributes; it becomes the current box"},
        {".legacy", ".legacy CLASS ARG...", 1, any_number, &Session::cmd_legacy,
         "makes a box from the older argument form through the class's `stdargs`"},
        {".in", ".in N MESSAGE", 2, any_number, &Session::cmd_in, "sends MESSAGE to inlet N"},
        {".attr", ".attr NAME VALUE...", 1, any_number, &Session::cmd_attr,
         "sets an attribute as the inspector does (`patching_rect` held to the rule of patch "
         "files, see patch-format.md)"},
        {".get", ".get NAME", 1, 1, &Session::cmd_get, "prints `NAME V...`"},
        {".mousedown", ".mousedown X Y [MODIFIERS]", 2, any_number, &Session::cmd_mouse,
         "a press of the pointer at X Y, in the box's coordinates, with the keys named held (see "
         "Modifier keys)"},
        {".mousedrag", ".mousedrag X Y [MODIFIERS]", 2, any_number, &Session::cmd_mouse,
         "the pointer dragged to X Y"},
        {".mouseup", ".mouseup X Y [MODIFIERS]", 2, any_number, &Session::cmd_mouse,
         "the pointer released at X Y (a box without a release handler lets it pass)"},
        {".size", ".size W H", 2, 2, &Session::cmd_size,
         "sets the width and height of `patching_rect`"},
        {".paint", ".paint FILE.png|FILE.svg", 1, 1, &Session::cmd_paint,
         "paints the box into a `.png` or `.svg` file"},
        {".draw", ".draw", 0, 0, &Session::cmd_draw, "prints the drawing operations of a paint"},
        {".preset", ".preset store|recall N", 2, 2, &Session::cmd_preset,
         "store: collects a preset from every box into slot N, printing each record; recall: "
         "recalls it"},
        {".getvalue", ".getvalue", 0, 0, &Session::cmd_getvalue, "prints `value A...`"},
        {".setvalue", ".setvalue A...", 0, any_number, &Session::cmd_setvalue,
         "writes a parameter-storage value"},
        {".assist", ".assist in|out N", 2, 2, &Session::cmd_assist,
         "prints the help text of inlet or outlet N"},
        {".inletinfo", ".inletinfo N", 1, 1, &Session::cmd_inletinfo,
         "prints the cold-inlet flag of inlet N"},
        {".save", ".save FILE", 1, 1, &Session::cmd_save,
         "writes the patch as a JSON file (see [patch-format.md](patch-format.md))"},
        {".load", ".load FILE", 1, 1, &Session::cmd_load,
         "reads a patch file; it replaces every box and forgets the preset slots"},
        {".fail-alloc", ".fail-alloc [N]", 0, 1, &Session::cmd_fail_alloc,
         "the host allocator refuses the next N requests (default 1)"},
        {".free", ".free", 0, 0, &Session::cmd_free,
         "frees the current box; after it there is no current box"},
    };
    return table;
}

std::string Session::command_table() {
    // a bar inside a cell is escaped, so that it does not end the cell
    auto cell = [](const char *text) {
        // The usage `.paint FILE.png|FILE.svg` comes out as `.paint FILE.png\|FILE.svg`, which
        // keeps the row at two columns.
        std::string escaped;
        for (const char *p = text; *p; ++p) {
            if (*p == '|') escaped += '\\';
            escaped += *p;
        }
        return escaped;
    };
    std::string table = "| Command | What the host does |\n|---|---|\n";
    for (const Command &command : commands())
        table += "| `" + cell(command.usage) + "` | " + cell(command.what) + " |\n";
    return table;
}

void Session::run_line(std::string_view line) {
    // A BadLine thrown by the command passes through act to the caller, after the console note and
    // the attribute changes have been reported.
    act([&] { run_command(line); });
}

void Session::run_command(std::string_view line) {
    LineKind kind = classify_line(line);
    if (kind == LineKind::skip) return;
    if (kind == LineKind::message) return send_line(line);
    Words w;
    // The quoted form has to be tried first, since splitting at blanks would break a quoted name
    // into several words.
    if (!quoted_file_words(line, w)) w = split_words(line);
    const std::vector<Command> &table = commands();
    auto found =
        std::find_if(table.begin(), table.end(), [&](const Command &c) { return w[0] == c.name; });
    if (found == table.end()) fail("unknown command " + w[0]);
    const Command &command = *found;
    // The command word itself is not counted: `.size 10` gives n = 1, below its least of 2.
    // Because the counts are checked here, a handler may index w[1] up to w[least] without
    // testing; a word beyond that needs its own size check, as in cmd_fail_alloc.
    size_t n = w.size() - 1;
    if (n < command.least) fail("missing arguments (usage: " + std::string(command.usage) + ")");
    if (n > command.most) fail("too many arguments (usage: " + std::string(command.usage) + ")");
    (this->*command.run)(w);
}

t_object *Session::current() const {
    if (!current_) fail("no current box: start with .new CLASS");
    return current_;
}

void Session::adopt_box(t_object *box) {
    // From here on the session owns the box and frees it in cmd_free or close_current_patch, so a
    // box must be adopted only once.
    boxes_.push_back(box);
    current_ = box;
}

// A refused message has been reported on the console by the host already;
// the run goes on, as it does after a handler's failure.
void Session::send(t_atom_long inlet, t_symbol *selector, Atoms arguments) {
    act([&] {
        // Inlets count from 0, so a box with 2 inlets takes 0 and 1. The check belongs to this
        // path; deliver does none and relies on its caller for a valid inlet.
        t_atom_long count = plexo_box_inlet_count(current());
        if (inlet < 0 || inlet >= count)
            fail("box has no inlet " + std::to_string(inlet) + " (it has " + std::to_string(count) +
                 ")");
        deliver(inlet, selector, arguments);
    });
}

void Session::deliver(t_atom_long inlet, t_symbol *selector, Atoms arguments) {
    // The box is fetched before the selector is tested, so with no current box the user hears
    // about that rather than about an empty message.
    t_object *box = current();
    if (!selector) fail("missing message");
    // the host reads a message's atoms and keeps none
    plexo_send(box, inlet, selector, message_count(arguments.size()),
               const_cast<t_atom *>(arguments.data()));
}

void Session::send(t_atom_long inlet, const std::vector<t_atom> &atoms) {
    Message m = message_from_atoms(atoms);
    send(inlet, m.selector, m.arguments);
}

// A message line, the words read where they lie, into atoms the session
// keeps from line to line: the lines most scripts are made of.
// (Inlet 0 is every box's: the line goes there unchecked, as it is the
// typed send's own delivery.)
void Session::send_line(std::string_view line) {
    // Called only for its throw: without a current box the line fails before its words are read or
    // line_atoms_ is overwritten.
    current();
    std::string bad;
    if (!atoms_from_line(line, line_atoms_, bad)) fail("integer out of the 64-bit range: " + bad);
    size_t first = 0;
    // message_selector sets `first` to where the arguments begin, and the span passed on skips
    // what lies before it. The span points into line_atoms_, so it is good only until the next
    // line is read.
    t_symbol *selector = message_selector(line_atoms_, first);
    deliver(0, selector, Atoms(line_atoms_).subspan(first));
}

void Session::publish_values(std::string_view name, t_atom_long argc, const t_atom *argv) {
    events_.publish(ValuesRecord{name, Atoms(argv, static_cast<size_t>(argc))});
}

void Session::publish_line(const std::string &text) { events_.publish(PrintedRecord{text}); }

namespace {

bool same_atoms(const std::vector<t_atom> &a, t_atom_long argc, const t_atom *argv) {
    if (a.size() != static_cast<size_t>(argc)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const t_atom &x = a[i], &y = argv[i];
        // The type counts as part of the value: the integer 1 and the float 1.0 are different, so
        // a change from one to the other is reported.
        if (x.a_type != y.a_type) return false;
        // Floats are compared by their bits. A NaN that stays the same is then no change, where ==
        // would report it after every operation, while 0.0 turning into -0.0 is one. Symbols are
        // compared by pointer, as gensym gives one symbol for each name.
        bool same = x.a_type == ATOM_LONG ? x.a_w.w_long == y.a_w.w_long
                    : x.a_type == ATOM_FLOAT
                        ? std::memcmp(&x.a_w.w_float, &y.a_w.w_float, sizeof x.a_w.w_float) == 0
                    : x.a_type == ATOM_SYM ? x.a_w.w_sym == y.a_w.w_sym
                                           : x.a_w.w_obj == y.a_w.w_obj;
        if (!same) return false;
    }
    return true;
}

}  // namespace

void Session::report_attribute_changes() {
    if (!events_.attributes_watched()) return;
    // When the current box has changed, its attributes are only recorded as a baseline. Otherwise
    // each `.new` would publish the whole attribute list as changes. With no current box the
    // baseline is dropped.
    bool fresh = current_ != watched_box_;
    if (fresh) watched_.clear();
    watched_box_ = current_;
    if (!current_) return;
    t_class *c = current_->o_class;
    std::vector<std::pair<t_symbol *, std::vector<t_atom>>> now;
    for (t_atom_long i = 0; i < plexo_class_attr_count(c); ++i) {
        t_symbol *name = gensym(plexo_attr_name(plexo_class_attr_at(c, i)));
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        // An attribute that cannot be read is left out of the new baseline. If a later operation
        // can read it, it has no earlier entry and is published as changed.
        if (plexo_attr_get(current_, name, &argc, &argv) != ERR_NONE) {
            sysmem_freeptr(argv);
            continue;
        }
        std::unique_ptr<t_atom, decltype(&sysmem_freeptr)> owned(argv, sysmem_freeptr);
        auto before = std::find_if(watched_.begin(), watched_.end(),
                                   [&](const auto &entry) { return entry.first == name; });
        if (!fresh && (before == watched_.end() || !same_atoms(before->second, argc, argv)))
            events_.publish(
                AttributeRecord{current_, name->s_name, Atoms(argv, static_cast<size_t>(argc))});
        // The atoms are copied because `owned` frees the host's array at the end of this turn,
        // while the baseline has to last until the next operation.
        now.emplace_back(name, std::vector<t_atom>(argv, argv + argc));
    }
    watched_ = std::move(now);
}

void Session::cmd_new(const Words &w) { new_box(class_named(w[1]), attribute_words(w, 2)); }

t_object *Session::new_box(t_class *c, const AttributeValues &attributes) {
    return act([&] {
        // The dictionary stays alive past the making of the box, because its keys are walked again
        // below to find the names the class lacks.
        DictionaryPtr saved = dictionary_of(attributes);
        t_object *box = plexo_box_new(c, saved.get());
        if (!box)
            fail("no box made: the class " + std::string(c->c_sym->s_name) +
                 " refused it or memory ran out");
        adopt_box(box);
        // An attribute the class lacks is a patcher's slip, not a bad line:
        // the host makes the box without it and says so on the console, once
        // for each name.
        for (t_atom_long i = 0; i < plexo_dictionary_key_count(saved.get()); ++i) {
            t_symbol *name = plexo_dictionary_key_at(saved.get(), i);
            if (!class_attr_get(c, name)) object_error(box, "no attribute \"%s\"", name->s_name);
        }
        return box;
    });
}

void Session::cmd_legacy(const Words &w) {
    t_class *c = class_named(w[1]);
    std::vector<t_atom> args = atoms_of(w, 2);
    t_err status = ERR_NONE;
    t_object *box = plexo_box_new_legacy(c, args.size(), args.data(), &status);
    // The status is tested before the box, so that a class without the handler gets its own
    // message and not the general one about refusal or memory.
    if (status == PLEXO_ERR_NO_HANDLER) fail("class " + w[1] + " has no stdargs handler");
    if (!box) fail("no box made: the class " + w[1] + " refused it or memory ran out");
    adopt_box(box);
}

void Session::cmd_in(const Words &w) {
    t_atom_long inlet = integer_word(w[1], "the inlet");
    t_atom_long count = plexo_box_inlet_count(current());
    // send makes the same check, but here it comes before the message words are read, so a wrong
    // inlet is reported ahead of a bad integer in the message, and the inlet is quoted as it was
    // typed.
    if (inlet < 0 || inlet >= count)
        fail("box has no inlet " + w[1] + " (it has " + std::to_string(count) + ")");
    send(inlet, atoms_of(w, 2));
}

void Session::cmd_attr(const Words &w) {
    t_symbol *name = gensym(w[1].c_str());
    if (!class_attr_get(current()->o_class, name)) fail("box has no attribute " + w[1]);
    set_attribute(name, atoms_of(w, 2));
}

t_err Session::set_attribute(t_symbol *name, Atoms values) {
    return act([&] {
        t_object *box = current();
        // the inspector holds a box's place and size to the rule a patch
        // file and the page keep to
        if (name == gensym("patching_rect")) {
            // The check runs before plexo_attr_set, so a refused rectangle leaves the box where it
            // was. Because it sits here and not in cmd_attr, callers that set attributes without a
            // script line are held to it too.
            std::string fault =
                box_rect_fault(static_cast<t_atom_long>(values.size()), values.data());
            if (!fault.empty()) fail(fault);
        }
        return plexo_attr_set(box, name, static_cast<t_atom_long>(values.size()),
                              const_cast<t_atom *>(values.data()));
    });
}

void Session::cmd_get(const Words &w) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    t_err status = plexo_attr_get(current(), gensym(w[1].c_str()), &argc, &argv);
    if (status != ERR_NONE) {
        // The array is released by hand on this path because both branches below throw before
        // `owned` exists.
        sysmem_freeptr(argv);
        if (status == ERR_OUT_OF_MEM) fail("no memory to read attribute " + w[1]);
        fail("box has no attribute " + w[1]);
    }
    std::unique_ptr<t_atom, decltype(&sysmem_freeptr)> owned(argv, sysmem_freeptr);
    publish_values(w[1], argc, argv);
}

// A box without a "mouseup" handler lets the release pass, as a patcher
// does; a missing press or drag handler is reported.
void Session::cmd_mouse(const Words &w) {
    double x = number_word(w[1], "X");
    double y = number_word(w[2], "Y");
    t_atom_long modifiers = modifier_words(w, 3);
    // The command table sends only three names here, so the last arm can only be `.mouseup`.
    mouse(w[0] == ".mousedown"   ? PointerEvent::down
          : w[0] == ".mousedrag" ? PointerEvent::drag
                                 : PointerEvent::up,
          x, y, modifiers);
}

void Session::mouse(PointerEvent event, double x, double y, t_atom_long modifiers) {
    act([&] {
        const char *kind = event == PointerEvent::down   ? "mousedown"
                           : event == PointerEvent::drag ? "mousedrag"
                                                         : "mouseup";
        t_err status = plexo_box_mouse(current(), kind, x, y, modifiers);
        if (event != PointerEvent::up) check_handler(status, kind);
    });
}

void Session::cmd_size(const Words &w) { resize(number_word(w[1], "W"), number_word(w[2], "H")); }

void Session::resize(double width, double height) {
    act([&] { resize_current(width, height); });
}

void Session::resize_current(double width, double height) {
    // The comparison is written in the negative so that NaN fails it as well: NaN > 0 is false,
    // where a test for <= 0 would let it through. Infinity is greater than 0, so it needs the
    // separate test.
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height))
        fail("the width and height must be greater than 0");
    t_object *box = current();
    t_symbol *rect = gensym("patching_rect");
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    t_err status = plexo_attr_get(box, rect, &argc, &argv);
    if (status != ERR_NONE || argc < 4) {
        sysmem_freeptr(argv);
        if (status == ERR_OUT_OF_MEM) fail("no memory to read the box's patching_rect");
        fail("could not read the box's patching_rect");
    }
    t_atom values[4];
    // Only the first two values, the position, are kept. A rectangle of 10 20 60 22 after `.size
    // 100 50` becomes 10 20 100 50. The old array can be freed straight after, as everything
    // needed is now in `values`.
    for (int i = 0; i < 2; ++i) atom_setfloat(&values[i], atom_getfloat(&argv[i]));
    sysmem_freeptr(argv);
    atom_setfloat(&values[2], width);
    atom_setfloat(&values[3], height);
    plexo_attr_set(box, rect, 4, values);
}

void Session::cmd_paint(const Words &w) { paint_file(file_name(w[1])); }

ViewPtr Session::paint(int kind, double scale) {
    return act([&] { return paint_box(current(), kind, scale); });
}

void Session::paint_file(const std::string &file) {
    act([&] { paint_current_file(file); });
}

void Session::paint_current_file(const std::string &file) {
    // The ending alone decides the format, and it is checked before painting, so a wrong name
    // costs no paint and touches no file.
    int kind = ends_with(file, ".png")   ? PLEXO_VIEW_PNG
               : ends_with(file, ".svg") ? PLEXO_VIEW_SVG
                                         : PLEXO_VIEW_NONE;
    if (kind == PLEXO_VIEW_NONE) fail("picture file names end in .png or .svg: " + file);
    ViewPtr v = paint_box(current(), kind, scale_);
    // The picture is made in memory and written through the file that the
    // replacement makes, never by a name that could be swapped meanwhile.
    const char *bytes = nullptr;
    size_t length = 0;
    t_err status = plexo_view_document(v.get(), &bytes, &length);
    if (status == PLEXO_ERR_NO_BACKEND) fail("this build of plexo cannot write " + file);
    if (status == ERR_OUT_OF_MEM) fail("cannot write " + file + ": the host refused memory");
    if (status != ERR_NONE) fail("cannot write " + file + ": the picture could not be encoded");
    try {
        platform::replace_file(file, std::string(bytes, length));
    } catch (const platform::FileError &e) {
        fail("cannot write " + file + ": " + e.what());
    }
}

void Session::cmd_draw(const Words &) {
    // The scale is fixed at 1.0 instead of the session's scale_, so the session's scale is not
    // what the view is made with and the printed operations can be compared between runs.
    ViewPtr v = paint(PLEXO_VIEW_RECORDING, 1.0);
    char text[256];
    for (t_atom_long i = 0; i < plexo_view_op_count(v.get()); ++i) {
        plexo_draw_op_format(plexo_view_op(v.get(), i), text, sizeof text);
        publish_line(text);
    }
}

void Session::cmd_preset(const Words &w) {
    // The slot is read before the verb, so a line with both wrong complains of the slot. Its
    // number is only a key into presets_: there is no range, and a negative one is as good as any
    // other.
    t_atom_long slot = integer_word(w[2], "the preset slot");
    if (w[1] == "store") return store_preset(slot);
    if (w[1] != "recall") fail("expected store or recall but found " + w[1]);
    recall_preset(slot);
}

void Session::recall_preset(t_atom_long slot) {
    act([&] {
        auto found = presets_.find(slot);
        if (found == presets_.end()) fail("preset slot " + std::to_string(slot) + " is empty");
        plexo_preset_recall(found->second);
    });
}

void Session::store_preset(t_atom_long slot) {
    act([&] { store_current_preset(slot); });
}

// Collects from every box into the slot (replacing what it held) and
// prints each record without its object atom.
void Session::store_current_preset(t_atom_long slot) {
    plexo_preset *p = plexo_preset_collect(boxes_.data(), boxes_.size());
    if (!p) fail("the host could not collect a preset");
    // try_emplace leaves a slot that is already filled alone, so the old preset is still at hand
    // to be freed before the new one takes its place. A failed collect has thrown by now and
    // leaves the slot as it was.
    auto [place, fresh] = presets_.try_emplace(slot, p);
    if (!fresh) {
        plexo_preset_free(place->second);
        place->second = p;
    }
    for (t_atom_long i = 0; i < plexo_preset_record_count(p); ++i) {
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        // A record that cannot be read, or has fewer than three atoms, is passed over without a
        // word. From the others the first atom, the object, is dropped: a record of 5 atoms is
        // published as 4.
        if (plexo_preset_record(p, i, &argc, &argv) != ERR_NONE || argc < 3) continue;
        events_.publish(PresetRecord{slot, Atoms(argv + 1, static_cast<size_t>(argc - 1))});
    }
}

// The value array is the object's allocation, handed to the host.
void Session::cmd_getvalue(const Words &) {
    int32_t argc = 0;
    t_atom *argv = nullptr;
    t_err status = plexo_box_getvalueof(current(), &argc, &argv);
    check_handler(status, "getvalueof");
    // A handler that ran and failed is reported as a line of output, not as a bad line, so the
    // command ends normally here.
    if (status != ERR_NONE) {
        sysmem_freeptr(argv);
        publish_line("error plexo: getvalueof failed with status " + std::to_string(status));
        return;
    }
    std::unique_ptr<t_atom, decltype(&sysmem_freeptr)> owned(argv, sysmem_freeptr);
    // A box may succeed without giving an array. The count is then forced to 0, so that a stray
    // argc is not used with a null pointer, and `value` is published with no atoms.
    publish_values("value", argv ? argc : 0, argv);
}

void Session::cmd_setvalue(const Words &w) {
    std::vector<t_atom> values = atoms_of(w, 1);
    t_err status = plexo_box_setvalueof(current(), static_cast<int32_t>(values.size()),
                                        values.empty() ? nullptr : values.data());
    check_handler(status, "setvalueof");
}

void Session::cmd_assist(const Words &w) {
    if (w[1] != "in" && w[1] != "out") fail("expected in or out but found " + w[1]);
    t_atom_long index = integer_word(w[2], "the index");
    // The buffer starts as an empty string, so a handler that writes nothing yields an empty help
    // text. The terminator set in its last place after the call bounds the text if the handler
    // filled the whole buffer.
    char text[PLEXO_ASSIST_TEXT_SIZE] = "";
    t_err status = plexo_box_assist(current(), w[1] == "in" ? 1 : 2, index, text);
    check_handler(status, "assist");
    text[sizeof text - 1] = '\0';
    publish_line("assist " + w[1] + " " + w[2] + ": " + text);
}

void Session::cmd_inletinfo(const Words &w) {
    t_atom_long index = integer_word(w[1], "the index");
    char flag = 0;
    check_handler(plexo_box_inletinfo(current(), index, &flag), "inletinfo");
    publish_line("inletinfo " + w[1] + ": " + std::to_string(static_cast<int>(flag)));
}

void Session::cmd_save(const Words &w) { save(file_name(w[1])); }

void Session::save(const std::string &file) {
    act([&] {
        try {
            save_patch(file, boxes_);
        } catch (const PatchError &e) {
            // PatchError is turned into BadLine here and in load, so a caller of the session has
            // one kind of exception to catch for a command that failed.
            fail(e.what());
        }
    });
}

void Session::cmd_load(const Words &w) { load(file_name(w[1])); }

// Everything is read and made before the open patch is replaced, so a bad
// file leaves the patch as it was.
void Session::load(const std::string &file) {
    act([&] {
        std::vector<t_object *> loaded;
        try {
            loaded = load_patch(file);
        } catch (const PatchError &e) {
            fail(e.what());
        }
        replace_patch(loaded);
    });
}

void Session::replace_patch(const std::vector<t_object *> &boxes) {
    act([&] {
        close_current_patch();
        // The session takes over the boxes in the list. Each adoption moves current_, so the last
        // box ends up as the current one; an empty list leaves no current box.
        for (t_object *box : boxes) adopt_box(box);
    });
}

void Session::cmd_fail_alloc(const Words &w) {
    // The refusals come when later allocations are asked for, so they are noted under the line
    // that makes the request, by the RefusalNote of that line.
    t_atom_long count = w.size() > 1 ? integer_word(w[1], "the count") : 1;
    if (count < 0) fail("the count must not be negative");
    plexo_sysmem_fail_next(count);
}

void Session::cmd_free(const Words &) {
    t_object *box = current();
    // The box leaves the list before it is freed, so boxes_ holds no dead pointer for a later
    // save, preset or close. The other boxes stay in the patch, but none of them is made current.
    std::erase(boxes_, box);
    plexo_box_free(box);
    current_ = nullptr;
}

}  // namespace plexo_app
