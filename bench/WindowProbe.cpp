// Starts a program and times it until the X server maps its window; then
// waits for the program to end and reports its peak resident memory.
//
//   orvanta_window_probe TITLE PROGRAM [ARGUMENTS...]
//
// Prints, one per line as they happen: "pid N", "shown_ms T" (from just
// before the program is started to the map of the first top-level window
// whose title begins with TITLE), and when the program has ended
// "peak_rss_kb K" and "status S". Whoever reads the pid ends the program.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The window's title: _NET_WM_NAME (UTF-8) when it has one, else WM_NAME.
std::string Title(xcb_connection_t* x, xcb_window_t window, xcb_atom_t netWmName) {
  for (const xcb_atom_t property : {netWmName, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string title;
    if (reply != nullptr)
      title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    if (!title.empty()) return title;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvanta_window_probe TITLE PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const std::string wanted = argv[1];
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "orvanta_window_probe: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const xcb_atom_t netWmName = Atom(x, "_NET_WM_NAME");
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(STDERR_FILENO, STDOUT_FILENO);  // the program's own output stays out of ours
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  std::printf("pid %d\n", static_cast<int>(child));
  std::fflush(stdout);

  // Map events until the window comes, the program ends or 30 s pass.
  pollfd watch{xcb_get_file_descriptor(x), POLLIN, 0};
  bool shown = false;
  while (!shown && poll(&watch, 1, 30000) > 0) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && !shown) {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (Title(x, map->window, netWmName).rfind(wanted, 0) == 0) {
          const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
          std::printf("shown_ms %.1f\n", took.count());
          std::fflush(stdout);
          shown = true;
        }
      }
      std::free(event);
    }
    if (xcb_connection_has_error(x)) break;
  }
  xcb_disconnect(x);

  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  std::printf("peak_rss_kb %ld\nstatus %d\n", usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return shown ? 0 : 1;
}
