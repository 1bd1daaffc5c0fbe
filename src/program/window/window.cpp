// window.cpp - the SDL2 window: presentation of the newest picture at the
// display's refresh, and the keyboard.
#include "program/window/window.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifdef LUMO_HAVE_SDL2

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "devices/cp437/cp437.h"
#include "devices/video/gentle.h"
#include "devices/video/render.h"
#include "devices/video/scale.h"
#include "machines/linux/machine.h"
#include "program/screenshot.h"
#include "program/session.h"
#include "program/signals.h"
#include "program/window/window_icon.h"
#include "program/window/window_keys.h"
#include "program/window/x11_watch.h"

namespace frontend {
namespace {

// The window's size at the start: the largest 4:3 size that fits the
// display's usable area with the window's frame, of those the sharp scaler
// draws sharpest.  Those are the multiples of two steps (a checkerboard of
// single pixels, scaled, keeps 40 to 67 % of its pixels pure there against
// 28 to 33 % at the sizes between, such as 960 x 720 and 1280 x 960):
//   - 400 x 300: every text cell of 9 x 16 pixels becomes the same whole
//     number of pixels each way (15 x 36 at 1200 x 900), so that every
//     letter of the page is drawn alike;
//   - 720 x 540: every pixel column of the 720 x 400 picture becomes whole
//     pixels (two at 1440 x 1080), only the lines are smoothed.
constexpr int CellStepWidth = 400, CellStepHeight = 300;
constexpr int ColumnStepWidth = 720, ColumnStepHeight = 540;
// The smallest window's height (320 x 240), where even the first step
// does not fit.
constexpr int LeastHeight = 240;
// The window's title: the show's name.
constexpr char Title[] = "Simulari Lumotuuri";
// The longest wait for an event, in milliseconds, and the wait while a
// blinking cell is on the screen (the phase lasts about 229 ms).
constexpr int IdleWaitMs = 100;
constexpr int BlinkWaitMs = 10;
// The display's refresh rate when it does not say, in Hz.
constexpr double DefaultRefreshHz = 60.0;

Uint32 wake_event = 0;
std::atomic<bool> wake_posted{false};

// On the CPU thread: one wake-up event at a time in SDL's queue.
void wake() {
  if (x11_connection_lost()) return;  // no event can reach the window any more
  if (wake_posted.exchange(true)) return;
  SDL_Event e{};
  e.type = wake_event;
  SDL_PushEvent(&e);
}

// Two ways to the screen.  With a GPU the 720 x 400 picture goes up as a
// texture and the GPU scales it (to a whole-multiple render target, then
// smoothed down to the window).  Without one (SDL's software renderer, or
// OpenGL drawn by a software rasteriser such as Mesa's llvmpipe on a
// virtual display) that costs a core: the picture is then scaled once per
// new picture on the CPU by the sharp scaler into a streaming texture of
// the window's size, and the renderer only copies it pixel for pixel.
struct Video {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;       // 720 x 400, streamed (GPU scaling)
  SDL_Texture* scaled = nullptr;        // the whole-multiple copy, a render target
  int scaled_x = 0, scaled_y = 0;       // its multiples
  bool own_scaling = false;             // no GPU: the CPU scales into `window_sized`
  SDL_Texture* window_sized = nullptr;  // the output's size, streamed
  std::unique_ptr<video::SharpScaler> scaler;
};

// True when the renderer draws on the CPU: SDL's software renderer, or
// OpenGL whose renderer string names a software rasteriser.  The renderer's
// GL context is current right after it is made.
bool draws_on_cpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GlRenderer = 0x1F01;  // GL_RENDERER
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* name = get_string(GlRenderer);
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(text, software)) return true;
  return false;
}

void close_video(Video& v) {
  if (v.window_sized) SDL_DestroyTexture(v.window_sized);
  if (v.scaled) SDL_DestroyTexture(v.scaled);
  if (v.picture) SDL_DestroyTexture(v.picture);
  if (v.renderer) SDL_DestroyRenderer(v.renderer);
  if (v.window) SDL_DestroyWindow(v.window);
  v = Video{};
}

// The largest of the start sizes (above) no larger than room_w x room_h;
// where none is, the largest 4:3 size that fits, but at least LeastHeight
// tall.
void start_size(int room_w, int room_h, int& width, int& height) {
  width = height = 0;
  for (int k = 1; k * CellStepHeight <= room_h || k * ColumnStepHeight <= room_h; ++k) {
    if (k * CellStepWidth <= room_w && k * CellStepHeight <= room_h &&
        k * CellStepHeight > height) {
      width = k * CellStepWidth;
      height = k * CellStepHeight;
    }
    if (k * ColumnStepWidth <= room_w && k * ColumnStepHeight <= room_h &&
        k * ColumnStepHeight > height) {
      width = k * ColumnStepWidth;
      height = k * ColumnStepHeight;
    }
  }
  if (height > 0) return;
  height = std::max(LeastHeight, std::min(room_h, room_w * 3 / 4));
  width = height * 4 / 3;
}

// The window's frame (title bar and borders) as the window manager draws
// it: known once the window is shown; 0 where there is none.
void frame_size(SDL_Window* w, int& top, int& left, int& bottom, int& right) {
  top = left = bottom = right = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0)
    top = left = bottom = right = 0;
}

// Sizes the window to the largest start size that fits the usable area of
// its display with its frame, and centres it there, frame and all.
void fit_window(SDL_Window* w, const SDL_Rect& usable) {
  int top, left, bottom, right;
  frame_size(w, top, left, bottom, right);
  int width, height;
  start_size(usable.w - left - right, usable.h - top - bottom, width, height);
  SDL_SetWindowSize(w, width, height);
  SDL_SetWindowPosition(w, usable.x + left + (usable.w - left - right - width) / 2,
                        usable.y + top + (usable.h - top - bottom - height) / 2);
}

// The show's own picture of the visored head as the window's icon.
void set_icon(SDL_Window* w) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(WindowIcon), WindowIconSize, WindowIconSize, 32, WindowIconSize * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(w, icon);
  SDL_FreeSurface(icon);
}

// The window is made hidden at the size that fits without a frame, given
// its renderer, shown, and then, its frame known, fitted again.  It is made
// for OpenGL at once: SDL makes a window anew for an OpenGL renderer
// otherwise, and one window from the start is one window for everyone who
// looks for it.
bool open_video(Video& v, const std::string& title) {
  SDL_Rect usable{0, 0, 1440, 1080};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int width, height;
  start_size(usable.w, usable.h, width, height);
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  v.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags | SDL_WINDOW_OPENGL);
  if (!v.window)  // no OpenGL at all: a plain window for the software renderer
    v.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
  if (!v.window) return false;
  v.renderer =
      SDL_CreateRenderer(v.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!v.renderer) v.renderer = SDL_CreateRenderer(v.window, -1, 0);
  if (!v.renderer) return false;
  if (draws_on_cpu(v.renderer)) {
    // SDL's own software renderer copies a texture to the window with a
    // plain blit, cheaper than a software GL draw.
    // The window's own framebuffer (shared memory on X11), not one drawn
    // through OpenGL again.
    SDL_DestroyRenderer(v.renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
    if (!v.renderer) return false;
    v.own_scaling = true;
    v.scaler = std::make_unique<video::SharpScaler>();
  }
  v.picture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                video::FrameWidth, video::FrameHeight);
  if (!v.picture) return false;
  SDL_SetTextureScaleMode(v.picture, SDL_ScaleModeNearest);
  set_icon(v.window);
  SDL_ShowWindow(v.window);
  SDL_PumpEvents();
  fit_window(v.window, usable);
  return true;
}

// The largest 4:3 rectangle centred in the output.
SDL_Rect picture_rect(int out_w, int out_h) {
  int w = out_w, h = out_w * 3 / 4;
  if (h > out_h) {
    h = out_h;
    w = out_h * 4 / 3;
  }
  return SDL_Rect{(out_w - w) / 2, (out_h - h) / 2, w, h};
}

// Without a GPU: the frame scaled by the CPU into the window-sized texture
// when it is new or the window's size has changed, then copied 1:1.
// False when that cannot be done (an output beyond the scaler's limit, no
// texture), so that the caller draws through the picture texture instead.
bool present_scaled_on_cpu(Video& v, const video::Frame& frame, bool new_frame) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(v.renderer, &out_w, &out_h);
  bool resized = out_w != v.scaler->width() || out_h != v.scaler->height() || !v.window_sized;
  if (resized) {
    if (v.window_sized) SDL_DestroyTexture(v.window_sized);
    v.window_sized = nullptr;
    if (!v.scaler->set_size(out_w, out_h)) return false;
    v.window_sized = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, out_w, out_h);
    if (!v.window_sized) return false;
  }
  if (new_frame || resized) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.window_sized, nullptr, &pixels, &pitch) != 0) return false;
    if (pitch == out_w * 4) {
      v.scaler->scale(frame.pixels, static_cast<uint32_t*>(pixels));
    } else {
      std::vector<uint32_t> rows(std::size_t(out_w) * std::size_t(out_h));
      v.scaler->scale(frame.pixels, rows.data());
      for (int y = 0; y < out_h; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + std::size_t(y) * std::size_t(pitch),
                    rows.data() + std::size_t(y) * std::size_t(out_w), std::size_t(out_w) * 4);
    }
    SDL_UnlockTexture(v.window_sized);
  }
  SDL_RenderCopy(v.renderer, v.window_sized, nullptr, nullptr);
  SDL_RenderPresent(v.renderer);
  return true;
}

// Draws the picture texture into the window: repeated to whole multiples,
// then smoothed to the rectangle; straight, unsmoothed, where the renderer
// has no render targets.
void present(Video& v) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(v.renderer, &out_w, &out_h);
  SDL_Rect dest = picture_rect(out_w, out_h);
  int mx = std::max(1, (dest.w + video::FrameWidth - 1) / video::FrameWidth);
  int my = std::max(1, (dest.h + video::FrameHeight - 1) / video::FrameHeight);
  if (SDL_RenderTargetSupported(v.renderer) &&
      (mx != v.scaled_x || my != v.scaled_y || !v.scaled)) {
    if (v.scaled) SDL_DestroyTexture(v.scaled);
    v.scaled = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 video::FrameWidth * mx, video::FrameHeight * my);
    if (v.scaled) SDL_SetTextureScaleMode(v.scaled, SDL_ScaleModeLinear);
    v.scaled_x = mx;
    v.scaled_y = my;
  }
  SDL_Texture* source = v.picture;
  if (v.scaled && SDL_SetRenderTarget(v.renderer, v.scaled) == 0) {
    SDL_RenderCopy(v.renderer, v.picture, nullptr, nullptr);
    SDL_SetRenderTarget(v.renderer, nullptr);
    source = v.scaled;
  }
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  SDL_RenderClear(v.renderer);
  SDL_RenderCopy(v.renderer, source, nullptr, &dest);
  SDL_RenderPresent(v.renderer);
}

void toggle_fullscreen(SDL_Window* w) {
  bool full = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The picture the window shows, and the frame it is of: for 's'.
struct Shown {
  video::Screen* screen = nullptr;
  bool valid = false;
};

// True while the last key press SDL gave was the repeat of a held key: the
// typed text that follows it is that repeat too (text events say nothing
// of repeats themselves).
bool key_repeating = false;

// A key for the show or the player (session_key); the player's full screen
// and screenshot are the window's to do.
void give_key(keys::DosKey key, SDL_Window* window, const Shown& shown) {
  player::Action a = session_key(key, key_repeating);
  if (a == player::Action::FullScreen) toggle_fullscreen(window);
  if (a == player::Action::Screenshot && shown.valid) {
    std::string line;
    save_screenshot(*shown.screen, session_view().status.frame, line);
    std::fprintf(stderr, "lumotuuri: %s\n", line.c_str());
  }
}

// A key press: the window's own keys, or the DOS key it stands for.
void key_down(const SDL_KeyboardEvent& e, SDL_Window* window, const Shown& shown) {
  WindowKey k = window_key(e.keysym.sym, e.keysym.mod);
  key_repeating = e.repeat != 0;
  switch (k.kind) {
    case WindowKey::ToggleFullscreen:
      if (!e.repeat) toggle_fullscreen(window);
      break;
    case WindowKey::Break:
      machine::request_break(SIGINT);  // as Ctrl-C in a terminal
      break;
    case WindowKey::Code: give_key({false, k.code}, window, shown); break;
    case WindowKey::Extended: give_key({true, k.code}, window, shown); break;
    case WindowKey::None: break;
  }
}

// Typed text, UTF-8: each character in code page 437, others dropped.  Text
// typed with Ctrl or Alt held was taken as a key press already.
void text_input(const char* text, SDL_Window* window, const Shown& shown) {
  if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) return;
  for (const char* p = text; *p;) {
    char32_t c = 0;
    std::size_t n = utf8_decode(p, c);
    p += n;
    int code = cp437_from_unicode(c);
    if (code > 0) give_key({false, uint8_t(code)}, window, shown);
  }
}

// The player's status line over the picture's last text row.
void draw_status(const PlayerView& view, video::Frame& frame) {
  uint8_t cells[2 * 80];
  player::status_row(view.status, 80, cells);
  video::draw_text_row(cells, 24, frame);
}

// False for SDL's video drivers that show nothing: "offscreen" draws into
// memory, "dummy" nowhere.
bool visible_driver(const char* name) {
  return name && std::strcmp(name, "offscreen") != 0 && std::strcmp(name, "dummy") != 0;
}

// The connection to the X server is lost (the server gone, the window's
// client killed): one line says so and the show is asked to end; on the
// window's thread x11_watch then ends the show through its own way out
// (end_after_display_lost) and the process with status 1.
bool session_running = false;

// (x11_watch calls this once, on the thread that meets the loss first: the
// CPU thread's wake-up events go through the same connection.)
void on_display_lost() {
  std::fprintf(stderr, "lumotuuri: the connection to the display was lost\n");
  machine::request_break(0);
}

void end_after_display_lost() {
  if (session_running) session_finish();
}

// (A stopped X server holds the window's thread in Xlib: an ending signal
// then reaches the watchman of x11_watch, which cuts the connection.)
void watch_display_connection() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    watch_x11_connection(on_display_lost, end_after_display_lost);
    set_ending_signal_hook(x11_ending_signal);
  }
}

// The session's notices go to standard error as they come: the window
// leaves the terminal it was started from free.
void print_notices() {
  std::string notices;
  if (session_take_notices(notices)) std::fputs(notices.c_str(), stderr);
}

}  // namespace

bool window_display_present() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

int run_window(const Options& options, bool may_fall_back) {
  // Without a display SDL may still find a driver that draws nowhere; only
  // a driver asked for by name (SDL_VIDEODRIVER) is tried then.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!window_display_present() && !(driver && *driver)) {
    if (may_fall_back) return WindowUnavailable;
    std::fprintf(stderr, "lumotuuri: no display to open a window on (DISPLAY is not set)\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program's own handlers stay
  // Only the kind of display the environment names is tried, unless the
  // user chose a driver: trying the other kind prints its own complaints.
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool has_x = x && *x, has_wayland = wayland && *wayland;
  if (!(driver && *driver) && has_x != has_wayland)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, has_x ? "x11" : "wayland");
  Video v;
  bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
  std::string why = ok ? "" : SDL_GetError();
  if (ok) watch_display_connection();  // from the first request on
  if (ok && !visible_driver(SDL_GetCurrentVideoDriver())) {
    // SDL fell back to a driver that draws into memory: the show would play
    // to no one.
    why = std::string("SDL found only its \"") + SDL_GetCurrentVideoDriver() + "\" driver";
    ok = false;
  }
  if (!ok && !why.empty() && (has_x || has_wayland))
    why = std::string("no display server answers at ") + (has_x ? "DISPLAY=" : "WAYLAND_DISPLAY=") +
          (has_x ? x : wayland) + " (" + why + ")";
  if (ok) {
    wake_event = SDL_RegisterEvents(1);
    std::string title = Title;
    if (!options.play_tune.empty()) title += ": " + options.play_tune;
    ok = wake_event != Uint32(-1) && open_video(v, title);
    if (!ok) why = SDL_GetError();
  }
  if (!ok) {
    if (!may_fall_back) std::fprintf(stderr, "lumotuuri: cannot open a window: %s\n", why.c_str());
    close_video(v);
    SDL_Quit();
    set_ending_signal_hook(nullptr);
    return may_fall_back ? WindowUnavailable : 2;
  }
  SDL_StartTextInput();

  auto screen = std::make_unique<video::Screen>();
  auto frame = std::make_unique<video::Frame>();
  std::unique_ptr<video::GentleFilter> gentle;
  if (options.gentle) gentle = std::make_unique<video::GentleFilter>();
  bool have_screen = false, dirty = true;
  bool new_picture = true;  // the frame must be rendered again before it is shown
  bool shown_phase = true;
  Uint64 start = SDL_GetPerformanceCounter();
  auto seconds = [&] {
    return double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
  };

  // At most one present per refresh of the display, also where the
  // renderer does not wait for it (a virtual display, a software renderer).
  double refresh_hz = DefaultRefreshHz;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(v.window, &mode) == 0 && mode.refresh_rate > 0)
    refresh_hz = mode.refresh_rate;
  double last_present = -1.0;

  Shown shown;
  shown.screen = screen.get();
  // The status line as last drawn (or none), to draw again when it changes.
  bool status_drawn = false;
  player::StatusLine drawn_status;

  survive_x11_loss(v.window);
  session_start(options, wake);
  session_running = true;
  while (!session_done() && !x11_connection_lost()) {
    x11_window_alive();
    bool blinking = have_screen && video::has_blinking_cells(*screen);
    int timeout = blinking ? BlinkWaitMs : IdleWaitMs;
    // The status line hides itself a while after the last change.
    PlayerView view = session_view();
    double now = session_seconds();
    bool status_on = status_visible(view, now);
    if (status_on && !view.status.paused)
      timeout = std::max(
          0, std::min(timeout, int((view.changed + player::StatusSeconds - now) * 1000) + 1));
    double next_present = last_present + 1.0 / refresh_hz;
    if (dirty && have_screen)
      timeout = std::max(0, std::min(timeout, int((next_present - seconds()) * 1000) + 1));
    SDL_Event e;
    bool got = SDL_WaitEventTimeout(&e, timeout);
    while (got) {
      if (e.type == wake_event) {
        wake_posted = false;
      } else if (e.type == SDL_QUIT) {
        machine::request_break(0);  // ends the show as Esc does
      } else if (e.type == SDL_KEYDOWN) {
        key_down(e.key, v.window, shown);
      } else if (e.type == SDL_TEXTINPUT) {
        text_input(e.text.text, v.window, shown);
      } else if (e.type == SDL_WINDOWEVENT) {
        dirty = true;  // resized, exposed, restored: draw again
      }
      got = SDL_PollEvent(&e);
    }
    if (session_take_picture(*screen)) {
      have_screen = shown.valid = true;
      dirty = new_picture = true;
    }
    view = session_view();
    status_on = status_visible(view, session_seconds());
    if (status_on != status_drawn || (status_on && !(view.status == drawn_status)))
      dirty = new_picture = true;
    print_notices();
    bool phase = video::blink_phase_at(seconds());
    if (blinking && phase != shown_phase) dirty = new_picture = true;
    // A softened picture is filtered again at every refresh until it is
    // the screen's own.
    if (gentle && !gentle->settled()) dirty = new_picture = true;
    if (dirty && have_screen && seconds() >= next_present) {
      last_present = seconds();
      shown_phase = phase;
      if (new_picture) {
        video::render_screen(*screen, phase, *frame);
        if (gentle) gentle->filter(frame->pixels, std::size(frame->pixels), seconds());
        if (status_on) draw_status(view, *frame);
        status_drawn = status_on;
        drawn_status = view.status;
        SDL_UpdateTexture(v.picture, nullptr, frame->pixels, video::FrameWidth * 4);
      }
      if (!v.own_scaling || !present_scaled_on_cpu(v, *frame, new_picture)) present(v);
      dirty = new_picture = false;
    }
  }
  int status = session_finish();
  session_running = false;
  print_notices();
  if (x11_connection_lost()) {
    end_x11_watch();
    return 1;  // nothing of the window is left to close
  }
  close_video(v);
  SDL_Quit();
  end_x11_watch();
  set_ending_signal_hook(nullptr);
  return status;
}

}  // namespace frontend

#else  // no SDL2 in this build

namespace frontend {

bool window_display_present() { return false; }

int run_window(const Options&, bool may_fall_back) {
  if (may_fall_back) return WindowUnavailable;
  std::fprintf(stderr, "lumotuuri: this build has no window frontend (SDL2 was not found)\n");
  return 2;
}

}  // namespace frontend

#endif
