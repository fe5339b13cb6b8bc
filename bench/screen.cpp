// Screen output: our differential writer against ncurses on the same 80 x 25
// screen updates, bytes and CPU time per update.
//
// The trace: a 10-character coloured counter ticking, a 16-row framed list
// scrolled by one row, a full-screen redraw (every row of the screen
// changes), a page flip (the list shows its next 16 rows), and an idle
// refresh (nothing changed). Both writers start from the same screen and see
// the same frames; ncurses runs with idlok so it may scroll too. Output goes
// to /dev/null for timing and to a file for counting.
#include <benchmark/benchmark.h>
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/term/cp437.h"
#include "screen/diffwriter.h"

namespace quav {
namespace {

using Frame = Cell[SCREEN_ROWS][SCREEN_COLS];

void Text(Frame& f, int r, int c, const char* s, uint8_t attr) {
  for (; *s && c < SCREEN_COLS; ++s, ++c) f[r][c] = Cell{static_cast<uint8_t>(*s), attr};
}

void Fill(Frame& f, int r, uint8_t ch, uint8_t attr) {
  for (int c = 0; c < SCREEN_COLS; ++c) f[r][c] = Cell{ch, attr};
}

// The program's usual screen: menu bar, header, framed list of rows first
// .. first+15, status lines, time window, message line; variant changes
// every text so that a redraw touches every row.
void Compose(Frame& f, int first, unsigned counter, int variant) {
  const uint8_t bar = variant ? 0x70 : 0x30, body = 0x17, frame = 0x1F, status = variant ? 0x1E : 0x2F;
  Fill(f, 0, ' ', bar);
  Text(f, 0, 1, variant ? "File  Edit  View  Realtime  Tracks  Go  Help" : "Sys  File  Edit  Views  Record  Go  Options", bar);
  Fill(f, 1, ' ', 0x1B);
  Text(f, 1, 2, variant ? "Trk  Name              Chn  Prg  Vol  Pan  Events" : "Meas Beat Tick  Kind  Chn  Data1 Data2  Dur", 0x1B);
  for (int r = 2; r < 18; ++r) {
    Fill(f, r, ' ', body);
    f[r][0] = Cell{186, frame};
    f[r][79] = Cell{186, frame};
    char line[80];
    int n = first + r - 2;
    if (variant) {
      snprintf(line, sizeof line, "%3d  Piano %-10d      1    %3d  100   64   %5d", n, n * 7 % 1000, n % 128, n * 31 % 9999);
    } else {
      snprintf(line, sizeof line, "%4d:%02d:%03d  Note  %2d   C#%d   %3d  %4d", n / 4 + 1, n % 4 + 1, n * 13 % 120,
               n % 16 + 1, n % 9, n * 3 % 128, n * 17 % 480);
    }
    Text(f, r, 2, line, body);
  }
  Fill(f, 18, 205, frame);
  for (int r = 19; r < 22; ++r) {
    Fill(f, r, ' ', status);
    Text(f, r, 2, variant ? "Tempo 120.00  Meter 4/4  Key C  Thru on  Punch off" : "Memory 63412  Tracks 16  Filter all  Chase on", status);
  }
  Fill(f, 22, ' ', 0x07);
  Fill(f, 23, ' ', 0x07);
  Text(f, 22, 2, variant ? "From   1:01:000" : "From   5:03:060", 0x0F);
  Text(f, 23, 2, variant ? "Thru  17:01:000" : "Thru  33:02:000", 0x0F);
  char now[16];
  snprintf(now, sizeof now, "%10u", counter);
  Text(f, 22, 40, now, 0x4E);  // the counter: yellow on red
  Fill(f, 24, ' ', 0x07);
  Text(f, 24, 1, variant ? "Ready." : "Press F1 for help.", 0x07);
}

enum Kind { COUNTER, SCROLL, REDRAW, PAGE, IDLE, KIND_COUNT };
const char* const kKindName[KIND_COUNT] = {"counter", "list scroll", "full redraw", "page flip", "idle refresh"};

// The trace state: every update kind moves it on the way the program would.
struct Trace {
  int first = 1;
  unsigned counter = 1000;
  int variant = 0;
  void Step(Kind k) {
    switch (k) {
      case COUNTER: ++counter; break;
      case SCROLL: ++first; break;
      case REDRAW: variant ^= 1; break;
      case PAGE: first += 16; break;
      case IDLE: break;
      default: break;
    }
  }
  void Render(Frame& f) const { Compose(f, first, counter, variant); }
};

// --- ours ---
struct Ours {
  DiffWriter w;
  std::string out;
  int fd;
  explicit Ours(int out_fd) : fd(out_fd) {
    w.Clear(out);
    Send();
  }
  size_t Update(const Frame& f) {
    for (int r = 0; r < SCREEN_ROWS; ++r) w.PutCells(f[r], r, 0, SCREEN_COLS);
    w.Flush(out);
    return Send();
  }
  size_t Send() {
    size_t n = out.size();
    if (n && write(fd, out.data(), n) < 0) n = 0;
    out.clear();
    return n;
  }
};

// --- ncurses ---
struct Curses {
  SCREEN* scr;
  FILE* out;
  FILE* in;
  short pairs[8][8] = {};  // 0: not made yet (pair 0 is the terminal default)
  short next_pair = 1;
  explicit Curses(const char* path) {
    out = std::fopen(path, "w+");
    in = std::fopen("/dev/null", "r");
    scr = newterm("xterm-256color", out, in);
    set_term(scr);
    start_color();
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, TRUE);
    curs_set(0);
    refresh();
  }
  ~Curses() {
    set_term(scr);
    endwin();
    delscreen(scr);
    std::fclose(out);
    std::fclose(in);
  }
  // The colour pair and the other attributes for a PC attribute.
  attr_t Attr(uint8_t a, short* pair) {
    static const short kPc[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN, COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    int fg = a & 7, bg = (a >> 4) & 7;
    if (!pairs[fg][bg]) {
      init_pair(next_pair, kPc[fg], kPc[bg]);
      pairs[fg][bg] = next_pair++;
    }
    *pair = pairs[fg][bg];
    return ((a & 8) ? A_BOLD : 0) | ((a & 0x80) ? A_BLINK : 0);
  }
  size_t Update(const Frame& f) {
    set_term(scr);
    off_t before = lseek(fileno(out), 0, SEEK_END);
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      for (int c = 0; c < SCREEN_COLS; ++c) {
        if (r == SCREEN_ROWS - 1 && c == SCREEN_COLS - 1) continue;  // writing it would scroll
        wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(f[r][c].ch)), 0};
        cchar_t cc;
        short pair = 0;
        attr_t attr = Attr(f[r][c].attr, &pair);
        setcchar(&cc, wc, attr, pair, nullptr);
        mvadd_wch(r, c, &cc);
      }
    }
    refresh();
    fflush(out);
    return static_cast<size_t>(lseek(fileno(out), 0, SEEK_END) - before);
  }
};

Frame g_frame;

void PrintTable() {
  char path[] = "/tmp/quav_bench_screen_XXXXXX";
  int tmp = mkstemp(path);
  close(tmp);
  int devnull = open("/dev/null", O_WRONLY);
  Ours ours(devnull);
  Curses curses(path);
  Trace t;
  t.Render(g_frame);
  ours.Update(g_frame);
  curses.Update(g_frame);
  size_t ob[KIND_COUNT] = {}, cb[KIND_COUNT] = {};
  const int rounds = 8;
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < KIND_COUNT; ++k) {
      t.Step(static_cast<Kind>(k));
      t.Render(g_frame);
      ob[k] += ours.Update(g_frame);
      cb[k] += curses.Update(g_frame);
    }
  }
  std::printf("%-14s %12s %12s\n", "update", "ours bytes", "ncurses");
  for (int k = 0; k < KIND_COUNT; ++k) {
    std::printf("%-14s %12.1f %12.1f\n", kKindName[k], static_cast<double>(ob[k]) / rounds,
                static_cast<double>(cb[k]) / rounds);
  }
  std::fflush(stdout);
  close(devnull);
  unlink(path);
}

// CPU time: each iteration moves the trace on by one update of the kind and
// sends it.
template <typename Writer>
void Run(benchmark::State& state, Writer& w, Kind kind) {
  Trace t;
  t.Render(g_frame);
  w.Update(g_frame);
  size_t bytes = 0;
  for (auto _ : state) {
    t.Step(kind);
    t.Render(g_frame);
    bytes += w.Update(g_frame);
  }
  state.counters["bytes_per_update"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void BM_Ours(benchmark::State& state) {
  int devnull = open("/dev/null", O_WRONLY);
  Ours ours(devnull);
  state.SetLabel(kKindName[state.range(0)]);
  Run(state, ours, static_cast<Kind>(state.range(0)));
  close(devnull);
}
BENCHMARK(BM_Ours)->DenseRange(0, KIND_COUNT - 1);

void BM_Ncurses(benchmark::State& state) {
  char path[] = "/tmp/quav_bench_screen_XXXXXX";
  int tmp = mkstemp(path);
  close(tmp);
  {
    Curses curses(path);
    state.SetLabel(kKindName[state.range(0)]);
    Run(state, curses, static_cast<Kind>(state.range(0)));
  }
  unlink(path);
}
BENCHMARK(BM_Ncurses)->DenseRange(0, KIND_COUNT - 1);

}  // namespace
}  // namespace quav

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  quav::PrintTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
