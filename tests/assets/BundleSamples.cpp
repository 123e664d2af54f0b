/*
 * Builds test input in memory, so no binary fixtures are needed. The sample bundle runs generated
 * pictures through the atlas builder and the bundle writer, carrying one reason string along, and
 * throws that reason if a step fails. The raw archive goes straight to libzip instead, so it can
 * hold entries that the writer would not produce.
 */
#include "tests/assets/BundleSamples.h"

#include <zip.h>

#include <stdexcept>

#include "engine/assets/AtlasBuilder.h"
#include "engine/assets/BundleWriter.h"

namespace QelTest {

Engine::RgbaImage PatternImage(int pWidth, int pHeight, int pSeed) {
    Engine::RgbaImage image(pWidth, pHeight);
    for (int y = 0; y < pHeight; ++y)
        for (int x = 0; x < pWidth; ++x) {
            uint8_t* pixel = image.At(x, y);
            // The casts wrap modulo 256, while alpha stays within 156 to 255. With seed 1, pixel
            // (3, 2) becomes 55, 27, 2, 249.
            pixel[0] = static_cast<uint8_t>(x * 5 + pSeed * 40);
            pixel[1] = static_cast<uint8_t>(y * 7 + pSeed * 13);
            pixel[2] = static_cast<uint8_t>((x ^ y) + pSeed);
            pixel[3] = static_cast<uint8_t>(255 - ((x + y + pSeed) % 100));
        }
    return image;
}

std::vector<uint8_t> SampleBundle(const std::string& pName, const std::string& pHello) {
    Engine::AtlasBuilder builder("Common");
    std::string why;
    bool ok = builder.Add("rounded_panel", PatternImage(40, 30, 1), {10, 8, 12, 6}, &why) &&
              builder.Add("coin", PatternImage(16, 16, 2), {}, &why) &&
              builder.Add("Button(Clone)", PatternImage(8, 12, 3), {}, &why);
    Engine::BuiltAtlas atlas;
    Engine::BundleWriter writer(pName);
    // The && chain stops at the first failure, so why still holds that step's reason when it is
    // thrown below.
    ok = ok && builder.Build(&atlas, &why) && writer.AddAtlas(atlas, &why) &&
         writer.AddAsset("texts/Hello.txt", AsBytes(pHello), &why) &&
         writer.AddAsset("sounds/click.ogg", AsBytes(std::string("OggS\0\x02 not really audio", 22)), &why);
    auto bytes = ok ? writer.Build(&why) : std::nullopt;
    if (!bytes) throw std::runtime_error("sample bundle: " + why);
    return *bytes;
}

std::vector<uint8_t> RawZip(const std::vector<std::pair<std::string, std::string>>& pEntries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    // zip_close drops the archive's reference to the target. This extra one keeps the buffer alive
    // to be read back, and zip_source_free releases it at the end.
    zip_source_keep(target);
    for (const auto& [name, content] : pEntries) {
        // The final 0 means libzip neither copies nor frees the content. It is read at zip_close,
        // so pEntries must outlive that call.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_open(target);
    zip_source_stat(target, &stat);
    std::vector<uint8_t> bytes(stat.size);
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

}  // namespace QelTest
