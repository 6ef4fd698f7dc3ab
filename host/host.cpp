/*
 * Wires a Console's service callbacks to one Host. The Host's address is stored as owner, and each
 * callback casts it back to reach host.input or host.audio, so the Host must outlive those calls.
 */
#include "host.h"

#include "console.h"

namespace {

Host& owner_host(void* owner) { return *static_cast<Host*>(owner); }

int button_service(void* owner, int b) { return input_button(owner_host(owner).input, b); }
int sound_service(void* owner, int n) { return audio_sound(owner_host(owner).audio, n); }
void music_service(void* owner, int track, int fade_ms) { audio_music(owner_host(owner).audio, track, fade_ms); }

}  // namespace

void connect_services(Console& console, Host& host) {
    console.services.owner = &host;
    console.services.button = button_service;
    console.services.sound = sound_service;
    console.services.music = music_service;
}
