// Writes the seed inputs of each fuzz target into FOLDER/<target>/, and for
// each target FOLDER/<target>.list, the comma-separated list of its seeds
// that libFuzzer's -seed_inputs=@ reads. The BMP seeds are the project's
// own malformed and well-formed files; the pictures another program may
// offer are made through Qt's codecs, or by hand where Qt writes no such
// file.
#include "platform/qt/testing/pictures.h"
#include "platform/testing/automation.h"
#include "tests/crc32.h"
#include "tests/malformed/malformed_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using malformed::Bytes;
namespace fs = std::filesystem;

// The seeds of one target, written as they are added.
class Seeds {
  public:
    Seeds(const fs::path& root, const std::string& target) : folder_(root / target) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        list_.open(root / (target + ".list"), std::ios::trunc);
    }

    void Add(const std::string& name, const Bytes& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        list_ << (count_++ != 0 ? "," : "") << path.string();
        ok_ = ok_ && out.good() && list_.good();
    }

    bool ok() const { return ok_; }

  private:
    fs::path folder_;
    std::ofstream list_;
    std::size_t count_ = 0;
    bool ok_ = true;
};

Bytes Little(std::uint32_t v, std::size_t count) {
    Bytes b;
    for (std::size_t i = 0; i < count; ++i)
        b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu));
    return b;
}

Bytes Big32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Bytes Join(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

using qtbackend::testing::Channels;
using qtbackend::testing::EncodePicture;
using qtbackend::testing::Picture;

// A picture whose colours and alpha change from pixel to pixel.
Picture Made(int width, int height) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::uint32_t>(x);
            const auto uy = static_cast<std::uint32_t>(y);
            picture.pixels.push_back(((128u + ux * 9u) << 24) | ((ux * 19u & 0xFFu) << 16) |
                                     ((uy * 37u & 0xFFu) << 8) | ((ux + uy) * 11u & 0xFFu));
        }
    }
    return picture;
}

// A PNG whose header chunk announces another size, its checksum mended so
// that the announced size is what a reader sees.
Bytes PngClaiming(Bytes png, std::uint32_t width, std::uint32_t height) {
    // The signature (8), then IHDR: length (4), type (4), width, height.
    const Bytes w = Big32(width);
    const Bytes h = Big32(height);
    std::copy(w.begin(), w.end(), png.begin() + 16);
    std::copy(h.begin(), h.end(), png.begin() + 20);
    const Bytes crc = Big32(pictures::Crc32(png.data() + 12, 4 + 13));
    std::copy(crc.begin(), crc.end(), png.begin() + 29);
    return png;
}

// A GIF of `width` x `height` pixels (the logical screen may claim more),
// 8-bit codes each sent as a literal with a clear code often enough that the
// code width stays 9 bits.
Bytes Gif(std::uint16_t screenWidth, std::uint16_t screenHeight, std::uint16_t width,
          std::uint16_t height) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    for (std::uint32_t v : {std::uint32_t{screenWidth}, std::uint32_t{screenHeight}}) {
        const Bytes le = Little(v, 2);
        b.insert(b.end(), le.begin(), le.end());
    }
    b.insert(b.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 3)});
    b.push_back(0x2C);
    for (std::uint32_t v : {0u, 0u, std::uint32_t{width}, std::uint32_t{height}}) {
        const Bytes le = Little(v, 2);
        b.insert(b.end(), le.begin(), le.end());
    }
    b.insert(b.end(), {0, 8});
    Bytes codes;
    std::uint32_t acc = 0;
    int bits = 0;
    auto putCode = [&](std::uint32_t code) {
        acc |= code << bits;
        bits += 9;
        while (bits >= 8) {
            codes.push_back(static_cast<std::uint8_t>(acc & 0xFFu));
            acc >>= 8;
            bits -= 8;
        }
    };
    const std::uint32_t pixels = std::uint32_t{width} * height;
    for (std::uint32_t i = 0; i < pixels; ++i) {
        if (i % 200 == 0)
            putCode(256);
        putCode((i * 7) & 0xFFu);
    }
    putCode(257);
    if (bits > 0)
        codes.push_back(static_cast<std::uint8_t>(acc & 0xFFu));
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = codes.size() - at < 255 ? codes.size() - at : 255;
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                 codes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    b.insert(b.end(), {0, 0x3B});
    return b;
}

Bytes Cut(Bytes b, std::size_t n) {
    b.resize(n < b.size() ? n : b.size());
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    automation::InitRuntime(argc, argv);
    const fs::path root = argv[1];

    std::vector<malformed::File> files = malformed::WellFormedFiles();
    for (malformed::File& f : malformed::MalformedFiles())
        files.push_back(std::move(f));

    Seeds open(root, "open_file");
    Seeds dib(root, "dib_block");
    Seeds ops(root, "image_ops");
    Seeds paste(root, "paste");
    std::size_t index = 0;
    for (const malformed::File& f : files) {
        open.Add(f.name, f.bytes);
        paste.Add("bmp-" + f.name, Join({0}, f.bytes));
        if (f.bytes.size() < 14)
            continue;
        const Bytes packed(f.bytes.begin() + 14, f.bytes.end());
        const auto length = static_cast<std::uint32_t>(packed.size());
        dib.Add(f.name, Join(Little(length, 4), packed));
        dib.Add(f.name + "-half-block", Join(Little(length / 2, 4), packed));
        // Sizes, mirror flags, stretch mode and display format, threshold:
        // a different set of answers for each file.
        const std::uint32_t sizes[][2] = {{13, 7}, {1, 1}, {40, 3}, {5, 90}, {0x7FFF, 2}};
        const std::uint32_t* size = sizes[index % 5];
        Bytes answers = Join(Little(size[0], 2), Little(size[1], 2));
        answers.push_back(static_cast<std::uint8_t>(index * 37));
        answers.push_back(static_cast<std::uint8_t>(index * 53));
        ops.Add(f.name, Join(Join(answers, Little(length, 4)), packed));
        ++index;
    }
    dib.Add("block-past-64-kb",
            Join(Little(0x11000, 4), Bytes(files[2].bytes.begin() + 14, files[2].bytes.end())));

    // Pictures another program may offer: PNG (type 1), GIF (2), JPEG (3),
    // a BMP announced as image/x-ms-bmp (4) and Qt's own image type (5).
    struct Kind {
        const char* name;
        Picture picture;
        Channels channels;
    };
    const Kind kinds[] = {
        {"1x1", Made(1, 1), Channels::Rgb8},
        {"13x7", Made(13, 7), Channels::Rgb8},
        {"13x7-alpha", Made(13, 7), Channels::Argb8},
        {"13x7-16-bit", Made(13, 7), Channels::Rgba16},
    };
    for (const Kind& k : kinds) {
        const Bytes png = EncodePicture(k.picture, "PNG", k.channels);
        paste.Add(std::string("png-") + k.name, Join({1}, png));
        paste.Add(std::string("jpeg-") + k.name, Join({3}, EncodePicture(k.picture, "JPEG")));
        paste.Add(std::string("qt-image-") + k.name, Join({5}, png));
        paste.Add(std::string("x-ms-bmp-") + k.name,
                  Join({4}, EncodePicture(k.picture, "BMP", k.channels)));
    }
    const Bytes png = EncodePicture(kinds[2].picture, "PNG", Channels::Argb8);
    paste.Add("png-claims-40000-wide", Join({1}, PngClaiming(png, 40000, 7)));
    paste.Add("png-claims-30000-square", Join({1}, PngClaiming(png, 30000, 30000)));
    paste.Add("png-claims-no-height", Join({1}, PngClaiming(png, 13, 0)));
    paste.Add("png-cut-after-header", Join({1}, Cut(png, 33)));
    paste.Add("png-cut-in-data", Join({1}, Cut(png, png.size() - 20)));
    const Bytes jpeg = EncodePicture(kinds[1].picture, "JPEG");
    paste.Add("jpeg-cut", Join({3}, Cut(jpeg, jpeg.size() / 2)));
    paste.Add("gif-13x7", Join({2}, Gif(13, 7, 13, 7)));
    paste.Add("gif-screen-65535-square", Join({2}, Gif(65535, 65535, 3, 2)));
    paste.Add("gif-image-past-the-screen", Join({2}, Gif(2, 2, 9, 9)));
    paste.Add("gif-cut", Join({2}, Cut(Gif(13, 7, 13, 7), 800)));

    const bool ok = open.ok() && dib.ok() && ops.ok() && paste.ok();
    if (!ok)
        std::fprintf(stderr, "cannot write the seeds into %s\n", root.c_str());
    return ok ? 0 : 1;
}
