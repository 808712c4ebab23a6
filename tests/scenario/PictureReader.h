// SPDX-License-Identifier: MIT
// Reads back what the runner writes, with the same libraries: PNG pictures as RGB pixels,
// animated GIFs as their frames (rectangle and delay) and the pictures they build up.
#pragma once
#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Each pixel is packed as 0xRRGGBB, and At finds it at y x Width + x. The caller keeps x below
// Width and y below Height.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0xRRGGBB, row by row
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

inline bool ReadPng(const std::string& path, Picture* picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // The libpng simplified API first reads the header. A false return leaves the picture untouched.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Asking for 8-bit RGB makes every pixel three bytes, whatever the file stores. PNG_IMAGE_SIZE
  // then sizes the buffer, and a stride of 0 means rows packed without padding.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  picture->Width = static_cast<int>(image.width);
  picture->Height = static_cast<int>(image.height);
  picture->Pixels.resize(static_cast<size_t>(picture->Width) * picture->Height);
  for (size_t i = 0; i < picture->Pixels.size(); ++i) {
    picture->Pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  return true;
}

struct GifFrame {
  int Left, Top, Width, Height;
  int Delay;        // centiseconds
  // A full copy per frame, so a frame can be checked without replaying the earlier ones.
  Picture Canvas;   // the whole picture once this frame is drawn
};

struct Animation {
  int Width = 0;
  int Height = 0;
  std::vector<GifFrame> Frames;
  // Sums the frame delays in centiseconds: frames of 10, 10 and 30 give 50.
  long TotalDelay() const {
    long total = 0;
    for (const GifFrame& frame : Frames) total += frame.Delay;
    return total;
  }
};

inline bool ReadGif(const std::string& path, Animation* animation) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  // DGifSlurp reads every image into SavedImages. The file is closed on failure as well as on
  // success.
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return false;
  }
  animation->Width = gif->SWidth;
  animation->Height = gif->SHeight;
  Picture canvas;
  canvas.Width = gif->SWidth;
  canvas.Height = gif->SHeight;
  // The canvas starts all black and carries forward from frame to frame. Each frame overwrites
  // only its own rectangle.
  canvas.Pixels.assign(static_cast<size_t>(canvas.Width) * canvas.Height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    // A frame's local colour map is used when present, and the global map otherwise.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    // The control block is zero-initialised, so a frame without a graphics control extension keeps
    // a delay of 0.
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const GifColorType& c = map->Colors[image.RasterBits[y * desc.Width + x]];
        canvas.Pixels[static_cast<size_t>(desc.Top + y) * canvas.Width + desc.Left + x] =
            (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    animation->Frames.push_back({desc.Left, desc.Top, desc.Width, desc.Height, control.DelayTime, canvas});
  }
  DGifCloseFile(gif, &error);
  return true;
}
