// SPDX-License-Identifier: MIT
// Size and layout constants of the 114 x 64 monochrome LCD and its frame buffer.
#pragma once
#include <cstdint>

constexpr int LCD_WIDTH = 114;
constexpr int LCD_HEIGHT = 64;
constexpr int LCD_PAGES = 8;                            // 8 rows per page, bit 0 on top
constexpr int FRAME_BUFFER_SIZE = LCD_PAGES * LCD_WIDTH;  // 912 bytes

// The frame buffer's layout: pixel (x, y) is bit y % 8 of byte (y / 8) * LCD_WIDTH + x, 1 lit.
constexpr int FrameByteIndex(int x, int y) { return (y / 8) * LCD_WIDTH + x; }
constexpr uint8_t FrameBitMask(int y) { return static_cast<uint8_t>(1u << (y % 8)); }
constexpr bool FramePixelLit(const uint8_t* frame, int x, int y) {
  return (frame[FrameByteIndex(x, y)] & FrameBitMask(y)) != 0;
}
constexpr void FrameLightPixel(uint8_t* frame, int x, int y) { frame[FrameByteIndex(x, y)] |= FrameBitMask(y); }
