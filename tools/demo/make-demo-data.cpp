// Writes a dozen procedurally drawn JPEG slides and an Options.opt into the folder given as the
// only argument (made if missing). The pictures vary in shape and size (a 3 x 2 one up to a
// 6000 x 4000 one, portraits, a panorama), one is grayscale and one progressive, and their
// names exercise the slide order: mixed letter case, and "10 ..." sorting before "9 ...".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The look of one scene; every picture is one of these drawn at its own size.
struct Scene {
    Rgb skyTop, skyHorizon, sun, far, near, ground;
    double horizon;    // 0..1 from the top
    double sunX, sunY; // centre, in units of the picture's height
    double sunRadius;
    double waves;      // > 0: water below the horizon
    int seed;
};

double Ridge(double u, int seed, double scale) {
    double h = 0;
    for (int k = 1; k <= 4; ++k) h += std::sin(u * scale * k * 1.7 + seed * 1.3 * k) / (k * 1.6);
    return h;
}

// The two ridge lines of one column, as heights from the top (0..1).
struct Column {
    double farLine, nearLine;
};

Column ColumnAt(const Scene& s, double u) {
    return {s.horizon - 0.12 - 0.06 * Ridge(u, s.seed, 6.0), s.horizon - 0.04 - 0.05 * Ridge(u + 0.3, s.seed + 5, 11.0)};
}

Rgb Shade(const Scene& s, const Column& col, double x, double y, double w, double h) {
    const double v = y / h;
    const double u = x / w;
    const double aspect = w / h;
    Rgb c;
    if (v < s.horizon) {
        c = Mix(s.skyTop, s.skyHorizon, std::pow(v / s.horizon, 1.4));
        const double dx = u * aspect - s.sunX, dy = v - s.sunY;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < s.sunRadius) c = s.sun;
        else c = Mix(c, s.sun, 0.35 * std::exp(-(d - s.sunRadius) * 9.0));
        if (v > col.farLine) c = Mix(c, s.far, 0.85);
        if (v > col.nearLine) c = s.near;
    } else {
        const double t = (v - s.horizon) / (1.0 - s.horizon);
        if (s.waves > 0) {
            const double ripple = 0.5 + 0.5 * std::sin(v * h / (3.0 + 40.0 * t) * s.waves + std::sin(u * 40.0) * 0.5);
            c = Mix(Mix(s.skyHorizon, s.ground, t), s.sun, ripple * 0.25 * (1.0 - t));
        } else {
            c = Mix(s.near, s.ground, t);
            const double stripes = std::sin((u - 0.5) * 60.0 / (0.15 + t) + s.seed);
            if (stripes > 0.6) c = Mix(c, s.far, 0.25);
        }
    }
    return c;
}

bool WriteJpeg(const std::string& path, const Scene& scene, int w, int h, bool gray, bool progressive) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = gray ? 1 : 3;
    c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 88, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(std::size_t(w) * std::size_t(c.input_components));
    std::vector<Column> columns;
    for (int x = 0; x < w; ++x) columns.push_back(ColumnAt(scene, (x + 0.5) / w));
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < w; ++x) {
            // Pixel centres, so tiny pictures still sample the scene fairly.
            const Rgb p = Shade(scene, columns[std::size_t(x)], x + 0.5, y + 0.5, w, h);
            auto byte = [](double v) { return (unsigned char)std::lround(std::clamp(v, 0.0, 255.0)); };
            if (gray) {
                row[std::size_t(x)] = byte(0.299 * p.r + 0.587 * p.g + 0.114 * p.b);
            } else {
                row[std::size_t(x) * 3] = byte(p.r);
                row[std::size_t(x) * 3 + 1] = byte(p.g);
                row[std::size_t(x) * 3 + 2] = byte(p.b);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(file) == 0;
}

struct Slide {
    const char* name;
    int width, height;
    bool gray, progressive;
    Scene scene;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }

    const Rgb night{12, 18, 60}, dusk{250, 140, 90}, day{70, 140, 230}, haze{200, 220, 240};
    const Rgb sunYellow{255, 230, 140}, sunWhite{255, 250, 235}, sunRed{255, 110, 60};
    const Rgb blueHills{90, 110, 160}, greenHills{60, 120, 70}, darkGreen{25, 70, 40}, rock{110, 100, 95};
    const Rgb field{150, 170, 60}, sand{220, 200, 150}, sea{20, 70, 120}, snow{235, 240, 250};
    // In slide order: the list sorts case-insensitively, digits as characters.
    const std::vector<Slide> slides{
        {"01 Dawn.jpg", 4000, 3000, false, false, {night, dusk, sunYellow, blueHills, darkGreen, field, 0.62, 0.35, 0.55, 0.07, 0, 1}},
        {"10 Harbour.jpg", 1920, 1080, false, false, {day, haze, sunWhite, blueHills, rock, sea, 0.55, 1.4, 0.2, 0.06, 1.0, 2}},
        {"9 Meadow.jpg", 800, 600, false, false, {day, haze, sunWhite, greenHills, darkGreen, field, 0.5, 0.3, 0.15, 0.05, 0, 3}},
        {"a Tower.jpg", 600, 800, false, false, {night, day, sunWhite, rock, darkGreen, sand, 0.7, 0.5, 0.25, 0.08, 0, 4}},
        {"B Forest.JPG", 1080, 1920, false, false, {day, haze, sunYellow, greenHills, darkGreen, darkGreen, 0.45, 0.3, 0.12, 0.06, 0, 5}},
        {"c tiny.jpg", 3, 2, false, false, {day, dusk, sunRed, blueHills, rock, sand, 0.5, 0.75, 0.5, 0.3, 0, 6}},
        {"Dot16.jpg", 16, 16, false, false, {night, night, snow, blueHills, rock, snow, 0.6, 0.5, 0.3, 0.15, 0, 7}},
        {"e Panorama.jpg", 3000, 800, false, false, {day, haze, sunWhite, blueHills, rock, snow, 0.6, 2.9, 0.2, 0.07, 0, 8}},
        {"Fjord huge.jpg", 6000, 4000, false, false, {day, haze, sunWhite, rock, darkGreen, sea, 0.5, 1.1, 0.18, 0.05, 1.4, 9}},
        {"g Gray.jpg", 1200, 900, true, false, {night, haze, sunWhite, rock, darkGreen, field, 0.58, 0.9, 0.3, 0.08, 0, 10}},
        {"h Progressive.jpg", 1600, 1200, false, true, {dusk, sunYellow, sunRed, blueHills, darkGreen, sea, 0.6, 0.7, 0.52, 0.1, 1.2, 11}},
        {"I sunset.jpg", 1280, 720, false, false, {night, dusk, sunRed, blueHills, rock, sea, 0.6, 0.9, 0.5, 0.09, 0.8, 12}},
    };

    for (const Slide& s : slides) {
        if (!WriteJpeg((folder / s.name).string(), s.scene, s.width, s.height, s.gray, s.progressive)) return 1;
    }

    // Line 1 is the cross-fade, line 3 the first slide's time, then one line per later slide;
    // lines 0 and 2 are not read.
    std::ofstream options(folder / "Options.opt", std::ios::binary);
    options << "Demo slideshow: cross-fade (ms) on the next line\r\n600\r\n"
            << "Time each slide stays (ms), one line per slide:\r\n";
    for (std::size_t i = 0; i < slides.size(); ++i) options << "1200\r\n";
    options.close();
    if (!options) {
        std::fprintf(stderr, "%s: cannot write Options.opt\n", folder.c_str());
        return 1;
    }
    std::printf("%zu slides and Options.opt written to %s\n", slides.size(), folder.c_str());
    return 0;
}
