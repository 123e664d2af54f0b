// qel-soundgen: renders a sound recipe (JSON) to a 16-bit stereo WAV file at 44100 Hz.
//   qel-soundgen RECIPE.json OUT.wav
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/soundgen/Recipe.h"
#include "tools/soundgen/WavFile.h"

int main(int pCount, char** pArgs) {
    if (pCount != 3) {
        std::fprintf(stderr, "usage: qel-soundgen RECIPE.json OUT.wav\n");
        return 2;
    }
    std::ifstream in(pArgs[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qel-soundgen: cannot read %s\n", pArgs[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SoundGen::Stereo sound;
    std::string error;
    if (!SoundGen::RenderRecipe(text, &sound, &error) || !SoundGen::WriteWav(pArgs[2], sound, &error)) {
        std::fprintf(stderr, "qel-soundgen: %s: %s\n", pArgs[1], error.c_str());
        return 1;
    }
    return 0;
}
