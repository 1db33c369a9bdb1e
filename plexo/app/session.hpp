// session.hpp: one run of a script: the open patch (its boxes, the current
// box, the preset slots) and the host commands that act on it.
#pragma once

#include "plexo/app/transcript.hpp"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plexo_app {

// A script line that cannot be carried out; the run stops with its reason.
struct BadLine : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Why a class name finds no class, for a newcomer: the nearest loaded name
// when one is close, and every loaded name.
std::string unknown_class_reason(const std::string &name);
// The loaded class name (or second name) within a typo of `name`, or "".
std::string nearest_class_name(const std::string &name);

// A box's attributes as a saved dictionary holds them: name and values.
using AttributeValues = std::vector<std::pair<t_symbol *, std::vector<t_atom>>>;

// The pointer events a box takes.
enum class PointerEvent { down, drag, up };

struct ViewFreer {
    void operator()(plexo_view *v) const { plexo_view_free(v); }
};
using ViewPtr = std::unique_ptr<plexo_view, ViewFreer>;

class Session {
public:
    // A session reporting to `events`, or to the transcript's.
    Session(SessionEvents &events, double scale);
    Session(Transcript &out, double scale);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Carries out one script line: its words read, the typed operation
    // below that it names called; throws BadLine.
    void run_line(std::string_view line);

    // The typed operations, for a script's lines and the page alike. Each
    // publishes what the host reports while it runs to this session's
    // subscribers, and then (when watched) the attributes it changed; each
    // throws BadLine for what it cannot do, as the script line would.
    //
    // A new box of class `c` from a saved dictionary of `attributes`; it
    // becomes the current box.
    t_object *new_box(t_class *c, const AttributeValues &attributes = {});
    // A message to `inlet` of the current box as a message box makes it of
    // `atoms` (a first number gives int, float or list).
    void send(t_atom_long inlet, const std::vector<t_atom> &atoms);
    void send(t_atom_long inlet, t_symbol *selector, Atoms arguments);
    // The pointer at X Y in box units with the host's modifier bits; a box
    // without a release handler lets the release pass.
    void mouse(PointerEvent event, double x, double y, t_atom_long modifiers);
    // The width and height of the current box's patching_rect.
    void resize(double width, double height);
    // Sets an attribute of the current box as the inspector does; the
    // host's status (a box may refuse a value).
    t_err set_attribute(t_symbol *name, Atoms values);
    // Collects a preset from every box into `slot`, publishing its records;
    // recalls one stored.
    void store_preset(t_atom_long slot);
    void recall_preset(t_atom_long slot);
    // The patch to a file and back; a bad file leaves the patch as it was.
    void save(const std::string &file);
    void load(const std::string &file);
    // The current box painted once into a new view of `kind`, at `scale`.
    ViewPtr paint(int kind, double scale);
    // Into a .png or .svg file, at the session's scale.
    void paint_file(const std::string &file);

    // Frees every box of the patch (and the preset slots).
    void close_patch();
    // Frees the open patch and takes `boxes` in its place, the last one
    // current.
    void replace_patch(const std::vector<t_object *> &boxes);

    // The patch's boxes and the current one (null when there is none).
    const std::vector<t_object *> &boxes() const { return boxes_; }
    t_object *current_box() const { return current_; }
    // The preset slots stored so far.
    const std::map<t_atom_long, plexo_preset *> &presets() const { return presets_; }

    // When attributes are watched (SessionEvents::watch_attributes), an
    // `attribute` record for each attribute of the current box whose values
    // differ from what they were at the last report; every operation
    // reports by itself. A new current box is taken as it is, without
    // records.
    void report_attribute_changes();

    // The host commands as the table of docs/plexo.md shows them: one
    // Markdown row a command, its usage and what it does.
    static std::string command_table();

private:
    using Words = std::vector<std::string>;
    // One host command: its name, what a count error and the docs show as
    // its usage, how many words may follow it, the member that carries it
    // out, and what it does in the words of the docs.
    struct Command {
        const char *name;
        const char *usage;
        size_t least, most;
        void (Session::*run)(const Words &);
        const char *what;
    };
    static const std::vector<Command> &commands();  // in the docs' order

    // Runs `operation` as one operation of the session: the host's reports
    // are this session's, a refused allocation is noted on the console, the
    // changed attributes are reported; an operation inside another is part
    // of it.
    template <typename Operation>
    auto act(Operation operation);

    void run_command(std::string_view line);
    void send_line(std::string_view line);
    void deliver(t_atom_long inlet, t_symbol *selector, Atoms arguments);
    void resize_current(double width, double height);
    void paint_current_file(const std::string &file);
    void store_current_preset(t_atom_long slot);
    void close_current_patch();
    void publish_values(std::string_view name, t_atom_long argc, const t_atom *argv);
    void publish_line(const std::string &text);
    t_object *current() const;
    void adopt_box(t_object *box);

    void cmd_new(const Words &w);
    void cmd_legacy(const Words &w);
    void cmd_in(const Words &w);
    void cmd_attr(const Words &w);
    void cmd_get(const Words &w);
    void cmd_mouse(const Words &w);
    void cmd_size(const Words &w);
    void cmd_paint(const Words &w);
    void cmd_draw(const Words &w);
    void cmd_preset(const Words &w);
    void cmd_getvalue(const Words &w);
    void cmd_setvalue(const Words &w);
    void cmd_assist(const Words &w);
    void cmd_inletinfo(const Words &w);
    void cmd_save(const Words &w);
    void cmd_load(const Words &w);
    void cmd_fail_alloc(const Words &w);
    void cmd_free(const Words &w);

    SessionEvents &events_;
    double scale_;
    std::vector<t_object *> boxes_;
    t_object *current_ = nullptr;
    std::map<t_atom_long, plexo_preset *> presets_;
    // The attributes of `watched_box_` as last reported.
    t_object *watched_box_ = nullptr;
    std::vector<std::pair<t_symbol *, std::vector<t_atom>>> watched_;
    std::vector<t_atom> line_atoms_;  // of the message line last sent, kept for its room
    int depth_ = 0;                   // of operations running inside one another
};

}  // namespace plexo_app
