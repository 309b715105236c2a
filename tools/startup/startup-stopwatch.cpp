// startup-stopwatch: how long a program takes from its launch to its first picture on an X
// display. It polls a few pixels of the root window (1 ms apart) until each shows the colour it
// is told to expect, so it times what reaches the screen, not what a program says about itself.
//
//   startup-stopwatch [-t TIMEOUT_MS] [-p X,Y,RRGGBB]... [-x] -- PROGRAM [ARGS...]
//     -p  a probe: the pixel at X,Y must come within 40 of RRGGBB on every channel
//     -x  time until the program exits instead (probes are then not needed)
//
// Prints the milliseconds on stdout and ends the program (SIGTERM, then SIGKILL); exit code 1 on
// a timeout or a program that ended before it drew. The program's output goes to /dev/null.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Probe {
    int x = 0, y = 0;
    unsigned rgb = 0;
};

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool Near(unsigned a, unsigned b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return false;
    return true;
}

unsigned PixelAt(Display* d, Window root, int x, int y) {
    XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0xFFFFFFFFu;
    const unsigned long p = XGetPixel(img, 0, 0);
    // Scale each channel of the visual's masks to 8 bits (16-bit screens included).
    auto channel = [p](unsigned long mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long max = mask >> shift;
        return unsigned(((p & mask) >> shift) * 255 / max);
    };
    const unsigned rgb = channel(img->red_mask) << 16 | channel(img->green_mask) << 8 | channel(img->blue_mask);
    XDestroyImage(img);
    return rgb;
}

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: startup-stopwatch [-t TIMEOUT_MS] [-p X,Y,RRGGBB]... [-x] -- PROGRAM [ARGS...]\n");
    std::exit(2);
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Probe> probes;
    double timeoutMs = 20'000;
    bool untilExit = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "-x") {
            untilExit = true;
        } else if (a == "-t" && i + 1 < argc) {
            timeoutMs = std::atof(argv[++i]);
        } else if (a == "-p" && i + 1 < argc) {
            Probe p;
            if (std::sscanf(argv[++i], "%d,%d,%x", &p.x, &p.y, &p.rgb) != 3) Usage();
            probes.push_back(p);
        } else {
            Usage();
        }
    }
    if (i >= argc || (!untilExit && probes.empty())) Usage();

    Display* d = untilExit ? nullptr : XOpenDisplay(nullptr);
    if (!untilExit && !d) {
        std::fprintf(stderr, "startup-stopwatch: cannot open the display\n");
        return 2;
    }
    const Window root = d ? DefaultRootWindow(d) : 0;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const double start = NowMs();
    if (posix_spawnp(&pid, argv[i], &actions, nullptr, argv + i, environ) != 0) {
        std::fprintf(stderr, "startup-stopwatch: cannot start %s\n", argv[i]);
        return 2;
    }
    posix_spawn_file_actions_destroy(&actions);

    for (;;) {
        const double now = NowMs();
        if (now - start > timeoutMs) {
            End(pid);
            std::fprintf(stderr, "startup-stopwatch: timed out after %.0f ms\n", timeoutMs);
            return 1;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (untilExit) {
                std::printf("%.1f\n", NowMs() - start);
                return 0;
            }
            std::fprintf(stderr, "startup-stopwatch: the program ended before it drew\n");
            return 1;
        }
        if (!untilExit) {
            bool all = true;
            for (const Probe& p : probes) all = all && Near(PixelAt(d, root, p.x, p.y), p.rgb);
            if (all) {
                std::printf("%.1f\n", NowMs() - start);
                End(pid);
                return 0;
            }
        }
        usleep(1000);
    }
}
