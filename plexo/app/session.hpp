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
struct bad_line : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Why a class name finds no class, for a newcomer: the nearest loaded name
// when one is close, and every loaded name.
std::string unknown_class_reason(const std::string &name);

class session {
public:
    session(transcript &out, double scale);
    ~session();
    session(const session &) = delete;
    session &operator=(const session &) = delete;

    // Carries out one script line; throws bad_line.
    void run_line(std::string_view line);

    // Frees every box of the patch (and the preset slots).
    void close_patch();

private:
    using words = std::vector<std::string>;
    using command = void (session::*)(const words &);
    static const std::map<std::string, command, std::less<>> &commands();

    void send_message(t_atom_long inlet, const words &w, size_t first);
    t_object *current() const;
    void adopt_box(t_object *box);
    void store_preset(t_atom_long slot);

    void cmd_new(const words &w);
    void cmd_legacy(const words &w);
    void cmd_in(const words &w);
    void cmd_attr(const words &w);
    void cmd_get(const words &w);
    void cmd_mouse(const words &w);
    void cmd_size(const words &w);
    void cmd_paint(const words &w);
    void cmd_draw(const words &w);
    void cmd_preset(const words &w);
    void cmd_getvalue(const words &w);
    void cmd_setvalue(const words &w);
    void cmd_assist(const words &w);
    void cmd_inletinfo(const words &w);
    void cmd_save(const words &w);
    void cmd_load(const words &w);
    void cmd_fail_alloc(const words &w);
    void cmd_free(const words &w);

    transcript &out_;
    double scale_;
    std::vector<t_object *> boxes_;
    t_object *current_ = nullptr;
    std::map<t_atom_long, plexo_preset *> presets_;
};

}  // namespace plexo_app
