// The mountain's rooms: an 8 x 4 grid of 16 x 16-cell rooms in the tile map,
// climbed in order from room 0, then the summit and the title screen.
#ifndef TORVANE_FACTS_ROOMS_H
#define TORVANE_FACTS_ROOMS_H

constexpr int kRoomCells = 16;  // cells along each side of a room
constexpr int kRoomPixels = kRoomCells * 8;
constexpr int kRoomsAcross = 8;
constexpr int kRoomsDown = 4;
constexpr int kRoomCount = kRoomsAcross * kRoomsDown;

// Rooms 0..29 are played; each has a fruit flag in the saved state.
constexpr int kRoomsPlayed = 30;
constexpr int kLastPlayedRoom = kRoomsPlayed - 1;
constexpr int kSummitRoom = 30;
constexpr int kTitleRoom = 31;

// A room's place in the grid.
constexpr int room_column(int room) { return room % kRoomsAcross; }
constexpr int room_row_of(int room) { return room / kRoomsAcross; }

static_assert(kSummitRoom == kRoomsPlayed && kTitleRoom == kRoomCount - 1, "summit then title end the grid");

#endif
