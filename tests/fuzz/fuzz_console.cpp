// Console drawing with arbitrary host-call arguments, as any caller of the
// interface could send them.
//
// Input: records of one code byte and seven 32-bit arguments; a PRINT takes
// its text from the bytes after its record, up to a NUL (at most 40).
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "console.h"
#include "torvane.h"

namespace {

constexpr size_t kRecordSize = 1 + 7 * 4;
constexpr int kMaxCalls = 64;
constexpr size_t kMaxText = 40;

int32_t word_at(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

Console& fuzz_console() {
    static Console c;
    static uint8_t picture[kConsoleSize * kConsoleSize * 4];
    constexpr int kSheetWidth = 128 * kSheetScale, kSheetHeight = 64 * kSheetScale;
    static uint8_t sheet[kSheetWidth * kSheetHeight];
    if (!c.picture.pixels) {
        console_init(c, PixelBuffer{picture, kConsoleSize, kConsoleSize, kConsoleSize * 4});
        // Every index 0..15 somewhere, so transparent and opaque pixels alike.
        for (int y = 0; y < kSheetHeight; ++y)
            for (int x = 0; x < kSheetWidth; ++x) sheet[y * kSheetWidth + x] = static_cast<uint8_t>((x / 4 + y / 4) % 16);
        c.sprite_sheet = PixelBuffer{sheet, kSheetWidth, kSheetHeight, kSheetWidth};
        c.font_sheet = c.sprite_sheet;
    }
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Console& c = fuzz_console();
    console_install(&c);
    size_t at = 0;
    for (int n = 0; n < kMaxCalls && at + kRecordSize <= size; ++n) {
        const uint8_t code = data[at];
        int32_t a[7];
        for (int i = 0; i < 7; ++i) a[i] = word_at(data + at + 1 + 4 * i);
        at += kRecordSize;
        // The camera rule and the screen-shake switch are part of every call.
        c.screenshake_enabled = (code & 0x80) == 0;
        switch (code & 0x7F) {
            case HOSTCALL_PRINT: {
                char text[kMaxText + 1];
                size_t len = 0;
                while (len < kMaxText && at < size && data[at] != 0) text[len++] = static_cast<char>(data[at++]);
                if (at < size) ++at;  // the NUL
                text[len] = '\0';
                host_call(HOSTCALL_PRINT, text, a[1], a[2], a[3]);
                break;
            }
            default:
                host_call(code & 0x7F, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
                break;
        }
    }
    console_install(nullptr);
    return 0;
}
