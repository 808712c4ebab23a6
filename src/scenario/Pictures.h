// SPDX-License-Identifier: MIT
// Pictures of the LCD as the window shows it: 228 x 128 pixels, each LCD pixel a 2 x 2
// block, lit pixels black and unlit ones the window's LCD grey. PNG through libpng for
// single frames, animated GIF through giflib for recordings. The runner's --scale makes each
// LCD pixel an N x N block instead (nearest neighbour: no pixel is blended).
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "instrument/Panel.h"
#include "lcd/LcdGeometry.h"

constexpr int PICTURE_SCALE = 2;                          // as the window shows the LCD
constexpr int PICTURE_SCALE_MAX = 8;
constexpr int PICTURE_WIDTH = PICTURE_SCALE * LCD_WIDTH;    // 228
constexpr int PICTURE_HEIGHT = PICTURE_SCALE * LCD_HEIGHT;  // 128
constexpr uint32_t PICTURE_LIT = COLOUR_LCD_LIT;
constexpr uint32_t PICTURE_UNLIT = COLOUR_LCD_UNLIT;
// The difference picture: pixels lit only in the expected frame, and only in the actual one.
constexpr uint32_t PICTURE_EXPECTED_ONLY = 0xE00000;
constexpr uint32_t PICTURE_ACTUAL_ONLY = 0x0050F0;

// The size of an LCD pixel in the pictures written from now on, 1 to PICTURE_SCALE_MAX
// (PICTURE_SCALE until set). One setting for the whole run, set from the command line.
void SetPictureScale(int scale);
int PictureScale();

// Creates the folders a file's path names that do not exist yet.
bool MakeParentFolders(const std::string& path, std::string* error);

// Writes the frame (912 bytes, the instrument's layout) as a two-colour PNG.
bool WriteFramePng(const std::string& path, const uint8_t* frameBuffer, std::string* error);
// Writes what differs between two frames: pixels lit in both black, unlit in both grey,
// lit only in the expected frame red, lit only in the actual one blue.
bool WriteDiffPng(const std::string& path, const uint8_t* expected, const uint8_t* actual, std::string* error);

// An animated GIF of presented frames at the window's pace: each frame added lasts one
// refresh (1/60 s); identical consecutive frames become one longer GIF frame, and each
// frame's delay in centiseconds is rounded from the running total so the whole stays
// right. No GIF frame is shorter than 2 cs, as browsers show shorter ones for 10 cs: a frame
// that would be is dropped, and the next one shows from its start. Frames are encoded as they come: only the pending run and the picture already
// written are kept, so memory does not grow with the length of the recording. After the
// first, a GIF frame holds only the rectangle that changed.
class GifRecorder {
 public:
  GifRecorder() = default;
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Starts a recording into path (its folders created); false with a message when the
  // file cannot be written.
  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return gif_ != nullptr; }
  // One presented frame, lasting one refresh.
  void Add(const uint8_t* frameBuffer);
  // Writes the last frame and closes the file. A recording that got no frame writes no
  // file (empty is then true). False with a message when writing failed.
  bool Close(std::string* error, bool* empty = nullptr);

  uint64_t Refreshes() const { return refreshes_; }  // frames added
  uint64_t GifFrames() const { return gifFrames_; }  // frames written to the GIF

 private:
  using Frame = std::array<uint8_t, FRAME_BUFFER_SIZE>;

  void EmitPending();
  void PutImage(int left, int top, int width, int height, const Frame& frame, int delay);
  void Fail(const std::string& message);

  void* gif_ = nullptr;  // GifFileType*, kept out of this header
  int scale_ = PICTURE_SCALE;
  std::string path_;
  std::string error_;
  Frame pending_{};      // the run not yet written, and how many refreshes it lasts
  uint64_t pendingCount_ = 0;
  Frame shown_{};        // the picture the GIF shows after the frames written so far
  bool shownValid_ = false;
  uint64_t refreshes_ = 0;
  uint64_t writtenRefreshes_ = 0;
  uint64_t writtenCentiseconds_ = 0;
  uint64_t gifFrames_ = 0;
};
