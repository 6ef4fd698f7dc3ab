// Compares the committed atlas with one drawn from the current build,
// pixel by pixel, so the picture in the levels README cannot go stale.
//   atlas_check COMMITTED.png FRESH.png
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

// Reads a PNG as 3 bytes per pixel, whatever layout the file stores, so two files saved
// differently still compare byte for byte; on failure it prints libpng's message and returns
// false.
bool read_rgb(const char* path, png_image& image, std::vector<png_byte>& pixels) {
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        fprintf(stderr, "atlas_check: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE uses the format set just above, so it must follow it: a 10 x 4 image needs
    // 120 bytes, and the row stride of 0 below means tightly packed rows.
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        fprintf(stderr, "atlas_check: %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: atlas_check COMMITTED.png FRESH.png\n");
        return 2;
    }
    png_image committed, fresh;
    std::vector<png_byte> a, b;
    // Reading stops at the first file that fails; any failure or mismatch exits with 1, while 2 is
    // only for wrong usage.
    if (!read_rgb(argv[1], committed, a) || !read_rgb(argv[2], fresh, b)) return 1;
    // Equal sizes in the same format give equal buffer lengths, which the loop below relies on
    // when it indexes b at a's positions.
    if (committed.width != fresh.width || committed.height != fresh.height) {
        fprintf(stderr, "atlas_check: %s is %ux%u, a fresh drawing is %ux%u\n", argv[1], committed.width,
                committed.height, fresh.width, fresh.height);
        return 1;
    }
    long differing = 0;
    // Counts pixels, not bytes: a pixel whose blue alone differs adds one.
    for (size_t i = 0; i < a.size(); i += 3) differing += memcmp(&a[i], &b[i], 3) != 0;
    if (differing != 0) {
        fprintf(stderr,
                "atlas_check: %s differs from a fresh drawing in %ld pixels; redraw it with\n"
                "  tarnhold-tas atlas --data-root BUILD --out levels/atlas.png\n",
                argv[1], differing);
        return 1;
    }
    return 0;
}
