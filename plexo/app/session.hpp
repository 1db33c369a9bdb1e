// session.hpp: one run of a script: the open patch (its boxes, the current
// box, the preset slots) and the host commands that act on it.
#pragma once

#include "plexo/app/transcript.hpp"

#include <map>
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

class Session {
public:
    // A session reporting to `events`, or to the transcript's.
    Session(SessionEvents &events, double scale);
    Session(Transcript &out, double scale);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Carries out one script line; throws BadLine.
    void run_line(std::string_view line);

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
    // differ from what they were at the last report; run_line reports by
    // itself, a caller that changes a box another way calls this after it.
    // A new current box is taken as it is, without records.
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

    void run_command(std::string_view line);
    void send_message(t_atom_long inlet, const Words &w, size_t first);
    void send_line(std::string_view line);
    void publish_values(std::string_view name, t_atom_long argc, const t_atom *argv);
    void publish_line(const std::string &text);
    t_object *current() const;
    void adopt_box(t_object *box);
    void store_preset(t_atom_long slot);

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
};

}  // namespace plexo_app
