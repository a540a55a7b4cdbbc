// Runs fix on the X display of DISPLAY (an Xvfb of xvfb-run) and fails when
// any window is mapped on that display while fix runs. The check first maps a
// window of its own, so a watcher that sees nothing cannot pass.
#include "support/process.h"

#include <xcb/xcb.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Events {
    int created = 0;
    int mapped = 0;
};

// Waits until the server has handled everything asked so far, so that every
// event those requests caused is queued, then counts the queued events.
Events drain(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    Events seen;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        switch (e->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: ++seen.created; break;
            case XCB_MAP_NOTIFY: ++seen.mapped; break;
            default: break;
        }
        std::free(e);
    }
    return seen;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "no_window_check: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: no_window_check FIX_PROGRAM");
    if (std::getenv("DISPLAY") == nullptr) return fail("no DISPLAY: run under xvfb-run");

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> conn(xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(conn.get())) return fail("cannot connect to the X display");
    xcb_connection_t* c = conn.get();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);

    // The watcher must see a window that is mapped.
    xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(c, probe);
    xcb_destroy_window(c, probe);
    if (drain(c).mapped != 1) return fail("the watcher did not see its own window mapped");

    // fix must run on this display, not on the offscreen platform the tests use.
    unsetenv("QT_QPA_PLATFORM");
    char folder_template[] = "/tmp/fix_no_window_XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (folder == nullptr) return fail("cannot make a working folder");

    testsupport::ChildProcess fix;
    testsupport::ChildOptions options;
    options.stderr_mode = testsupport::ChildStderr::to_stdout;
    options.working_dir = folder;
    // Arguments that would show or place a window if they were used.
    if (!fix.start({argv[1], "-geometry", "200x200+10+10", "-style", "fusion", "--show"}, options))
        return fail("cannot start fix: " + fix.error());
    const std::string output = fix.read_all(std::chrono::seconds(120));
    const std::optional<int> code = fix.wait(std::chrono::seconds(120));
    rmdir(folder);
    std::fputs(output.c_str(), stdout);

    if (!code) return fail("fix did not end");
    if (*code != 1) return fail("fix ended with exit code " + std::to_string(*code) + ", not 1");
    if (output.find("qt.qpa.xcb") != std::string::npos) return fail("fix did not reach the X display");
    const Events seen = drain(c);
    std::printf("no_window_check: fix created %d and mapped %d windows\n", seen.created, seen.mapped);
    if (seen.mapped != 0) return fail("fix mapped a window");
    return 0;
}
