/*
 * Draws game frames into an off-screen, kConsoleSize-square picture and writes frames out as PNG
 * files or as looping GIFs in the standard palette. A Painting owns an SDL surface and a Console
 * that draws into its pixels; attach routes the Session's paint calls to that console through the
 * file-level g_attached pointer, so only one Painting receives them at a time. Sheets are loaded
 * with load_sheets or set_sheets. indices maps the drawn RGB pixels back to palette indices, which
 * write_png and GifWriter scale up and encode. default_data_root finds the data files, and
 * absolute_path resolves a relative path against the current directory, which load_sheets changes.
 */
#include "picture.h"

#include <errno.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <limits.h>
#include <png.h>
#include <string.h>
#include <unistd.h>

#include "assets.h"
#include "console.h"
#include "facts/outside_names.h"
#include "session.h"

namespace tas {

namespace {

// paint_call is a plain function pointer and cannot carry a console, so the target lives here.
// attach sets it, and detach clears it only while it still points at the detaching Painting.
Console* g_attached;

int paint_call(int code, va_list args) { return console_call(*g_attached, code, args); }

bool file_exists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// A data file's path under a root, as the host names it.
std::string data_file(const std::string& root, const char* name) {
    return root + "/" + kDataDirectory + "/" + name;
}

}  // namespace

Painting::Painting() {
    // The host's layout: 32 bits, red in the lowest byte.
    picture_ = SDL_CreateRGBSurface(0, kConsoleSize, kConsoleSize, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    console_ = new Console;
    console_init(*console_, surface_pixels(picture_));
    console_->tile_map = Session::map();
}

Painting::~Painting() {
    // Detaching first means the Session keeps no painter that points at the console about to be
    // deleted.
    detach();
    // Replaces the console's sheets with none before the console goes.
    replace_sheets(*console_, sheets_, nullptr, nullptr);
    delete console_;
    // picture_ may be null if creation failed; load_sheets reports that case.
    if (picture_) SDL_FreeSurface(picture_);
}

bool Painting::load_sheets(const std::string& root, std::string& error) {
    if (picture_ == nullptr) {
        error = std::string("cannot make a picture: ") + SDL_GetError();
        return false;
    }
    // Both sheets are checked before chdir, so a wrong root leaves the working directory as it
    // was.
    if (!file_exists(data_file(root, kSpriteSheetFile)) || !file_exists(data_file(root, kFontSheetFile))) {
        error = std::string("no ") + kDataDirectory + "/" + kSpriteSheetFile + " and " + kDataDirectory + "/" +
                kFontSheetFile + " under '" + root + "' (build the project, or give --data-root)";
        return false;
    }
    // load_sheet is given bare file names and relies on the working directory being root. The
    // change outlasts this call.
    if (chdir(root.c_str()) != 0) {
        error = "cannot enter '" + root + "': " + strerror(errno);
        return false;
    }
    load_sheet(kSpriteSheetFile, &sheets_.sprites);
    load_sheet(kFontSheetFile, &sheets_.font);
    use_sheets(*console_, sheets_);
    // Checked after use_sheets, so the console already holds whatever did load when this reports
    // failure.
    if (sheets_.sprites == nullptr || sheets_.font == nullptr) {
        error = "the sheets in '" + root + "/" + kDataDirectory + "' did not load";
        return false;
    }
    return true;
}

void Painting::set_sheets(SDL_Surface* sprite_sheet, SDL_Surface* font_sheet) {
    replace_sheets(*console_, sheets_, sprite_sheet, font_sheet);
}

// Makes this console the target of all Session painting; a later attach by another Painting takes
// over.
void Painting::attach() {
    g_attached = console_;
    Session::set_painter(&paint_call);
}

void Painting::detach() {
    // Acts only while this console is the attached one, so destroying an unattached Painting
    // leaves another's hookup alone.
    if (g_attached == console_) {
        Session::set_painter(nullptr);
        g_attached = nullptr;
    }
}

// out must hold kConsoleSize squared bytes. Colours not found in the palette become index 0, and
// the surface is locked while its pixels are read.
void Painting::indices(uint8_t out[128 * 128]) const {
    SDL_LockSurface(picture_);
    for (int y = 0; y < kConsoleSize; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(picture_->pixels) + static_cast<ptrdiff_t>(y) * picture_->pitch;
        for (int x = 0; x < kConsoleSize; ++x) {
            const int i = standard_index(row[x * 4], row[x * 4 + 1], row[x * 4 + 2]);
            out[y * kConsoleSize + x] = static_cast<uint8_t>(i < 0 ? 0 : i);
        }
    }
    SDL_UnlockSurface(picture_);
}

// A linear search for an exact match; -1 when no palette entry has that colour.
int standard_index(uint8_t r, uint8_t g, uint8_t b) {
    for (int i = 0; i < kPaletteSize; ++i)
        if (standard_palette[i].r == r && standard_palette[i].g == g && standard_palette[i].b == b) return i;
    return -1;
}

// pixels holds w*h indices row by row, and only the low 4 bits are used. Each pixel is repeated
// scale times across and each row written scale times down, so w=128 with scale=3 gives 384-pixel
// rows of 1152 bytes.
bool write_png(const char* path, const uint8_t* pixels, int w, int h, int scale, std::string& error) {
    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        error = std::string("cannot write '") + path + "': " + strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(w * scale) * 3);
    // After setjmp, libpng jumps back here on any later encoding error, so setup failures and
    // encoding failures share the same cleanup.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        fclose(file);
        error = std::string("cannot encode '") + path + "'";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w * scale), static_cast<png_uint_32>(h * scale), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const ConsoleColour& c = standard_palette[pixels[y * w + x] & 15];
            for (int k = 0; k < scale; ++k) {
                png_byte* p = &row[static_cast<size_t>(x * scale + k) * 3];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        }
        for (int k = 0; k < scale; ++k) png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // fclose can report write errors that were put off until now, so its result is checked.
    if (fclose(file) != 0) {
        error = std::string("cannot finish '") + path + "': " + strerror(errno);
        return false;
    }
    return true;
}

GifWriter::~GifWriter() {
    std::string ignored;
    // Errors from closing are thrown away here; call close directly to see them.
    if (gif_ != nullptr) close(ignored);
}

bool GifWriter::open(const char* path, int w, int h, int scale, std::string& error) {
    int status = 0;
    // Made as fopen makes the PNGs (0666 less the umask); giflib's own
    // opening would make it 0600.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        error = std::string("cannot write '") + path + "': " + strerror(errno);
        return false;
    }
    GifFileType* gif = EGifOpenFileHandle(fd, &status);
    if (gif == nullptr) {
        ::close(fd);
        error = std::string("cannot write '") + path + "': " + GifErrorString(status);
        return false;
    }
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = GifColorType{standard_palette[i].r, standard_palette[i].g, standard_palette[i].b};
    // A 16-entry map with 4 bits of colour resolution. The map is freed once the screen descriptor
    // has been written.
    ColorMapObject* map = GifMakeMapObject(16, colours);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, w * scale, h * scale, 4, 0, map) == GIF_ERROR) {
        GifFreeMapObject(map);
        EGifCloseFile(gif, &status);
        error = std::string("cannot write '") + path + "'";
        return false;
    }
    GifFreeMapObject(map);
    // Loop for ever.
    unsigned char loop[3] = {1, 0, 0};
    // The NETSCAPE2.0 block is sub-block 1 followed by a two-byte loop count, where 0 means no
    // end.
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    gif_ = gif;
    w_ = w;
    h_ = h;
    scale_ = scale;
    // row_ holds one scaled line, reused for every line of every frame.
    row_.assign(static_cast<size_t>(w * scale), 0);
    return true;
}

bool GifWriter::add(const uint8_t* pixels, std::string& error) {
    GifFileType* gif = static_cast<GifFileType*>(gif_);
    // 30 frames a second as hundredths: 3, 3, 4.
    const int delay = frames_ % 3 == 2 ? 4 : 3;
    // frames_ counts the frames added, so every third frame waits 4 hundredths. That gives 10
    // hundredths per three frames, which is 30 frames a second.
    ++frames_;
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_ERROR ||
        EGifPutImageDesc(gif, 0, 0, w_ * scale_, h_ * scale_, false, nullptr) == GIF_ERROR) {
        error = "cannot add a GIF frame";
        return false;
    }
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x)
            for (int k = 0; k < scale_; ++k) row_[static_cast<size_t>(x * scale_ + k)] = pixels[y * w_ + x] & 15;
        for (int k = 0; k < scale_; ++k)
            if (EGifPutLine(gif, row_.data(), w_ * scale_) == GIF_ERROR) {
                error = "cannot add a GIF frame";
                return false;
            }
    }
    return true;
}

bool GifWriter::close(std::string& error) {
    int status = 0;
    GifFileType* gif = static_cast<GifFileType*>(gif_);
    // gif_ is cleared before closing, so the destructor never retries a close that failed. Closing
    // with nothing open returns true.
    gif_ = nullptr;
    if (gif == nullptr) return true;
    if (EGifCloseFile(gif, &status) == GIF_ERROR) {
        error = std::string("cannot finish the GIF: ") + GifErrorString(status);
        return false;
    }
    return true;
}

std::string default_data_root() {
    char cwd[PATH_MAX];
    // Prefers the working directory when it holds the sprite sheet, then the directory of the
    // running program, and then ".".
    if (getcwd(cwd, sizeof cwd) != nullptr && file_exists(data_file(cwd, kSpriteSheetFile))) return cwd;
    char self[PATH_MAX];
    // readlink does not null-terminate, hence the room left by sizeof self - 1 and the terminator
    // written below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        std::string dir(self);
        const size_t slash = dir.find_last_of('/');
        if (slash != std::string::npos) dir.erase(slash);
        return dir;
    }
    return ".";
}

std::string absolute_path(const char* path) {
    if (path[0] == '/') return path;
    char cwd[PATH_MAX];
    // If the working directory cannot be read, the path is returned unchanged.
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace tas
