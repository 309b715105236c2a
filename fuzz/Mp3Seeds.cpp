// Writes the MP3 fuzz target's seeds into the folder given: short tones of the kinds the show may
// meet (mono and stereo, the common rates, a low and a high bit rate), each a few frames long.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/Mp3Fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_mp3_seeds FOLDER\n");
        return 2;
    }
    struct Seed {
        const char* name;
        support::ToneRecipe recipe;
    };
    const Seed seeds[] = {
        {"stereo-44100-128k", {440, 0.1, 44100, 2, 0.4, 128}},
        {"mono-22050-32k", {660, 0.1, 22050, 1, 0.4, 32}},
        {"stereo-48000-320k", {880, 0.05, 48000, 2, 0.6, 320}},
        {"mono-8000-8k", {300, 0.2, 8000, 1, 0.3, 8}},
    };
    std::filesystem::create_directories(argv[1]);
    for (const Seed& s : seeds) support::WriteFile(std::string(argv[1]) + "/" + s.name + ".mp3", support::ToneMp3(s.recipe));
    return 0;
}
