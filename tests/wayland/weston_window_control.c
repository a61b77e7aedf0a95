/*
 * A weston module for tests: it answers, on a Unix socket named in
 * $TONKEL_WESTON_CONTROL, which windows the compositor shows, and closes a
 * window the way a desktop does when its user clicks the close button: the
 * compositor sends xdg_toplevel.close, and the program decides what to do.
 *
 * Commands, one line per connection:
 *   windows        one line per window: mapped, width, height, x, y, title
 *                  (tab-separated), then a line "."
 *   close TITLE    asks every window with that title to close; answers
 *                  "closed N"
 *
 * Loaded with: weston --modules=/path/to/weston_window_control.so ...
 */
#define _GNU_SOURCE
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <weston/weston.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

/* The module's state, one per compositor: allocated in wet_module_init and freed in
   on_compositor_destroyed. The listener is embedded so that the destroy handler can get from it
   back to this struct, and the path is kept so that the socket file can be removed at the end. */
struct control {
    struct weston_compositor *compositor;
    struct wl_listener destroy;
    struct wl_event_source *listening;
    int fd;
    char path[sizeof(((struct sockaddr_un *)0)->sun_path)];
};

/* One accepted client, owned by its event source's callback until end_connection frees it. `line`
   gathers the request over several reads, and `length` stays at most 511 to leave room for the
   terminator. */
struct connection {
    struct control *control;
    struct wl_event_source *source;
    int fd;
    char line[512];
    size_t length;
};

typedef void (*window_visitor)(struct weston_view *view, struct weston_desktop_surface *window, void *data);

/* Calls `visit` for each view of a desktop window, layer by layer, and passes `data` through
   untouched. The loop reads the view's link after the visitor returns, so a visitor must not take
   the view out of its list. */
static void for_each_window(struct weston_compositor *compositor, window_visitor visit, void *data)
{
    struct weston_layer *layer;
    wl_list_for_each(layer, &compositor->layer_list, link) {
        struct weston_view *view;
        wl_list_for_each(view, &layer->view_list.link, layer_link.link) {
            if (weston_surface_is_desktop_surface(view->surface))
                visit(view, weston_surface_get_desktop_surface(view->surface), data);
        }
    }
}

static void describe_window(struct weston_view *view, struct weston_desktop_surface *window, void *data)
{
    FILE *out = data;
    /* The geometry is the window's own rectangle within its surface, so its offset is added to the
       view's position: a view at x 100 with box.x 32 is reported at 132. */
    const struct weston_geometry box = weston_desktop_surface_get_geometry(window);
    const char *title = weston_desktop_surface_get_title(window);
    fprintf(out, "%d\t%d\t%d\t%d\t%d\t%s\n",
            weston_view_is_mapped(view) && weston_surface_is_mapped(view->surface), box.width, box.height,
            (int)view->geometry.x + box.x, (int)view->geometry.y + box.y, title ? title : "");
}

/* `title` points into the connection's line and is valid only while that request is being
   answered. */
struct close_request {
    const char *title;
    int count;
};

/* Titles must match exactly, and a window without one never matches. The count tells how many
   windows were asked, not how many have gone. */
static void close_window(struct weston_view *view, struct weston_desktop_surface *window, void *data)
{
    struct close_request *request = data;
    const char *title = weston_desktop_surface_get_title(window);
    (void)view;
    if (title && strcmp(title, request->title) == 0) {
        weston_desktop_surface_close(window);
        ++request->count;
    }
}

/* Builds the whole answer in memory before sending it, so the window walk is finished before
   anything is written to the client. */
static void answer(struct connection *c)
{
    char *text = NULL;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return;
    if (strcmp(c->line, "windows") == 0) {
        for_each_window(c->control->compositor, describe_window, out);
        fputs(".\n", out);
    } else if (strncmp(c->line, "close ", 6) == 0) {
        /* Skips the six characters of "close ", so the rest of the line is the title, spaces
           included. */
        struct close_request request = {c->line + 6, 0};
        for_each_window(c->control->compositor, close_window, &request);
        fprintf(out, "closed %d\n", request.count);
    } else {
        fputs("unknown command\n", out);
    }
    /* Closing the stream is what brings `text` and `size` up to date; both are used only after it. */
    fclose(out);
    for (size_t done = 0; done < size;) {
        /* A write may take only part of the answer, so `done` marks where the next one goes on. */
        const ssize_t n = write(c->fd, text + done, size - done);
        if (n <= 0 && errno != EINTR && errno != EAGAIN)
            break;
        if (n > 0)
            done += (size_t)n;
    }
    free(text);
}

/* The source goes first, while its descriptor is still open. `c` is gone afterwards, so callers
   return at once. */
static void end_connection(struct connection *c)
{
    wl_event_source_remove(c->source);
    close(c->fd);
    free(c);
}

/* Collects one line, answers it and hangs up. A request may arrive in pieces: after "clo" the
   connection stays open and the next call appends "se Tonkel" and the newline. */
static int on_request(int fd, uint32_t mask, void *data)
{
    struct connection *c = data;
    if (mask & (WL_EVENT_HANGUP | WL_EVENT_ERROR)) {
        end_connection(c);
        return 0;
    }
    const ssize_t n = read(fd, c->line + c->length, sizeof c->line - 1 - c->length);
    if (n <= 0) {
        /* Nothing to read yet is no failure, so the connection waits for the next event. End of
           input before a full line ends it unanswered. */
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
        end_connection(c);
        return 0;
    }
    c->length += (size_t)n;
    c->line[c->length] = '\0';
    char *end = strchr(c->line, '\n');
    /* A full buffer of 511 bytes without a newline is taken as the command, since no further byte
       would fit. */
    if (!end && c->length < sizeof c->line - 1)
        return 0;
    if (end)
        *end = '\0';
    answer(c);
    /* The hang-up also tells the client that the answer is complete. */
    end_connection(c);
    return 0;
}

static int on_connect(int fd, uint32_t mask, void *data)
{
    struct control *control = data;
    (void)mask;
    /* Non-blocking, because reads run inside the compositor's own event loop and a silent client
       would otherwise stop it. */
    const int client = accept4(fd, NULL, NULL, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return 0;
    struct connection *c = calloc(1, sizeof *c);
    if (!c) {
        close(client);
        return 0;
    }
    c->control = control;
    c->fd = client;
    c->source = wl_event_loop_add_fd(wl_display_get_event_loop(control->compositor->wl_display), client,
                                     WL_EVENT_READABLE, on_request, c);
    if (!c->source) {
        close(client);
        free(c);
    }
    return 0;
}

/* Undoes wet_module_init: the source before its descriptor, then the socket file, and last the
   struct that holds the path. */
static void on_compositor_destroyed(struct wl_listener *listener, void *data)
{
    struct control *control = wl_container_of(listener, control, destroy);
    (void)data;
    wl_event_source_remove(control->listening);
    close(control->fd);
    unlink(control->path);
    free(control);
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[])
{
    (void)argc;
    (void)argv;
    const char *path = getenv("TONKEL_WESTON_CONTROL");
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    /* A path as long as sun_path is refused too, since its terminator needs a byte. Both copies
       below rely on this check, as control's path has the same size. */
    if (!path || strlen(path) >= sizeof address.sun_path) {
        weston_log("weston_window_control: TONKEL_WESTON_CONTROL must name a socket path\n");
        return -1;
    }
    strcpy(address.sun_path, path);

    struct control *control = calloc(1, sizeof *control);
    if (!control)
        return -1;
    control->compositor = compositor;
    strcpy(control->path, path);
    control->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    /* A socket file left by an earlier run would make bind fail with "address already in use". */
    unlink(path);
    if (control->fd < 0 || bind(control->fd, (struct sockaddr *)&address, sizeof address) < 0 ||
        listen(control->fd, 4) < 0) {
        weston_log("weston_window_control: cannot listen on %s: %s\n", path, strerror(errno));
        if (control->fd >= 0)
            close(control->fd);
        free(control);
        return -1;
    }
    control->listening = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), control->fd,
                                              WL_EVENT_READABLE, on_connect, control);
    /* Registered only after the socket listens, so the failure branch above can free `control`
       without leaving a listener in the compositor's list. */
    control->destroy.notify = on_compositor_destroyed;
    wl_signal_add(&compositor->destroy_signal, &control->destroy);
    return 0;
}
