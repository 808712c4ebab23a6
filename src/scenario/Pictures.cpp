// SPDX-License-Identifier: MIT
// Writing PNG pictures with libpng's simplified interface and animated GIFs with giflib.
#include "scenario/Pictures.h"

#include <gif_lib.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

void PutRgb(uint8_t* rgb, uint32_t colour) {
  rgb[0] = static_cast<uint8_t>(colour >> 16);
  rgb[1] = static_cast<uint8_t>(colour >> 8);
  rgb[2] = static_cast<uint8_t>(colour);
}

// Writes a picture of palette indices, each LCD pixel a block of the picture scale; index(x, y)
// gives the LCD pixel's entry in colours.
template <typename Index>
bool WriteIndexedPng(const std::string& path, const std::vector<uint32_t>& colours, Index index,
                     std::string* error) {
  if (!MakeParentFolders(path, error)) return false;
  const int scale = PictureScale();
  const int width = scale * LCD_WIDTH, height = scale * LCD_HEIGHT;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index(x / scale, y / scale));
    }
  }
  std::vector<uint8_t> colourMap(colours.size() * 3);
  for (size_t i = 0; i < colours.size(); ++i) PutRgb(&colourMap[3 * i], colours[i]);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(colours.size());
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, colourMap.data())) {
    *error = "cannot write '" + path + "': " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

std::string GifProblem(const std::string& path, int code) {
  const char* text = GifErrorString(code);
  return "cannot write '" + path + "': " + (text ? text : "giflib error " + std::to_string(code));
}

constexpr int GIF_MAX_DELAY = 65535;  // centiseconds in a graphic control block
constexpr uint64_t GIF_MIN_DELAY = 2;  // browsers stretch 0 and 1 cs to 10

int pictureScale = PICTURE_SCALE;

}  // namespace

void SetPictureScale(int scale) { pictureScale = std::clamp(scale, 1, PICTURE_SCALE_MAX); }

int PictureScale() { return pictureScale; }

bool MakeParentFolders(const std::string& path, std::string* error) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return true;
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) {
    *error = "cannot create the folder '" + folder.string() + "': " + code.message();
    return false;
  }
  return true;
}

bool WriteFramePng(const std::string& path, const uint8_t* frameBuffer, std::string* error) {
  return WriteIndexedPng(path, {PICTURE_UNLIT, PICTURE_LIT},
                         [frameBuffer](int x, int y) { return FramePixelLit(frameBuffer, x, y) ? 1 : 0; }, error);
}

bool WriteDiffPng(const std::string& path, const uint8_t* expected, const uint8_t* actual, std::string* error) {
  return WriteIndexedPng(path, {PICTURE_UNLIT, PICTURE_LIT, PICTURE_EXPECTED_ONLY, PICTURE_ACTUAL_ONLY},
                         [expected, actual](int x, int y) {
                           const bool want = FramePixelLit(expected, x, y);
                           const bool got = FramePixelLit(actual, x, y);
                           return want == got ? (want ? 1 : 0) : (want ? 2 : 3);
                         },
                         error);
}

// ---------------------------------------------------------------------------------------

GifRecorder::~GifRecorder() {
  if (gif_ != nullptr) {
    int code = 0;
    EGifCloseFile(static_cast<GifFileType*>(gif_), &code);
  }
}

void GifRecorder::Fail(const std::string& message) {
  if (error_.empty()) error_ = message;
}

bool GifRecorder::Open(const std::string& path, std::string* error) {
  // A recorder opened again (a second "record" in one scenario) starts a new picture.
  path_ = path;
  scale_ = pictureScale;
  error_.clear();
  pendingCount_ = 0;
  shownValid_ = false;
  refreshes_ = writtenRefreshes_ = writtenCentiseconds_ = gifFrames_ = 0;
  if (!MakeParentFolders(path, error)) return false;
  // Opened here rather than by giflib, which would make the file readable by its owner only.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  int code = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &code);
  if (gif == nullptr) {
    ::close(fd);
    *error = GifProblem(path, code);
    return false;
  }
  gif_ = gif;
  EGifSetGifVersion(gif, true);
  GifColorType colours[2] = {};
  const uint32_t rgb[2] = {PICTURE_UNLIT, PICTURE_LIT};
  for (int i = 0; i < 2; ++i) {
    colours[i].Red = static_cast<GifByteType>(rgb[i] >> 16);
    colours[i].Green = static_cast<GifByteType>(rgb[i] >> 8);
    colours[i].Blue = static_cast<GifByteType>(rgb[i]);
  }
  ColorMapObject* map = GifMakeMapObject(2, colours);
  bool sound = map != nullptr && EGifPutScreenDesc(gif, scale_ * LCD_WIDTH, scale_ * LCD_HEIGHT, 1, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Loop for ever, as viewers expect of an animation in a page.
  static const GifByteType NETSCAPE[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType LOOP_FOREVER[] = {1, 0, 0};
  sound = sound && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
          EGifPutExtensionBlock(gif, sizeof NETSCAPE, NETSCAPE) == GIF_OK &&
          EGifPutExtensionBlock(gif, sizeof LOOP_FOREVER, LOOP_FOREVER) == GIF_OK &&
          EGifPutExtensionTrailer(gif) == GIF_OK;
  if (!sound) {
    *error = GifProblem(path, gif->Error);
    EGifCloseFile(gif, &code);
    gif_ = nullptr;
    std::remove(path.c_str());
    return false;
  }
  return true;
}

void GifRecorder::Add(const uint8_t* frameBuffer) {
  if (gif_ == nullptr) return;
  ++refreshes_;
  if (pendingCount_ > 0 && std::memcmp(pending_.data(), frameBuffer, FRAME_BUFFER_SIZE) == 0) {
    ++pendingCount_;
    return;
  }
  // A run too short for a frame of its own is replaced by the new frame, which takes over
  // its time; the first frame of the recording is always kept.
  const uint64_t target = ((writtenRefreshes_ + pendingCount_) * 5 + 1) / 3;
  if (pendingCount_ > 0 && shownValid_ && target - writtenCentiseconds_ < GIF_MIN_DELAY) {
    std::memcpy(pending_.data(), frameBuffer, FRAME_BUFFER_SIZE);
    ++pendingCount_;
    return;
  }
  EmitPending();
  std::memcpy(pending_.data(), frameBuffer, FRAME_BUFFER_SIZE);
  pendingCount_ = 1;
}

void GifRecorder::PutImage(int left, int top, int width, int height, const Frame& frame, int delay) {
  GifFileType* gif = static_cast<GifFileType*>(gif_);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
      EGifPutImageDesc(gif, left, top, width, height, false, nullptr) != GIF_OK) {
    return Fail(GifProblem(path_, gif->Error));
  }
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      line[x - left] = FramePixelLit(frame.data(), x / scale_, y / scale_) ? 1 : 0;
    }
    if (EGifPutLine(gif, line.data(), width) != GIF_OK) return Fail(GifProblem(path_, gif->Error));
  }
  ++gifFrames_;
}

void GifRecorder::EmitPending() {
  if (pendingCount_ == 0 || !error_.empty()) return;
  // The rectangle of LCD pixels that differ from the picture already shown.
  int left = 0, top = 0, right = LCD_WIDTH - 1, bottom = LCD_HEIGHT - 1;
  if (shownValid_) {
    left = LCD_WIDTH;
    top = LCD_HEIGHT;
    right = -1;
    bottom = -1;
    for (int y = 0; y < LCD_HEIGHT; ++y) {
      for (int x = 0; x < LCD_WIDTH; ++x) {
        if (FramePixelLit(pending_.data(), x, y) != FramePixelLit(shown_.data(), x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    if (right < 0) left = top = right = bottom = 0;  // cannot happen: runs differ from each other
  }
  // Delays from the running total: the GIF's clock stays within half a centisecond of
  // the refreshes it shows, 100/60 cs each.
  writtenRefreshes_ += pendingCount_;
  const uint64_t target = (writtenRefreshes_ * 5 + 1) / 3;
  // Only the last frame can come out short (Add replaces the others): it gets the least.
  uint64_t delay = std::max(target - writtenCentiseconds_, GIF_MIN_DELAY);
  writtenCentiseconds_ += delay;
  const int x0 = scale_ * left, y0 = scale_ * top, w = scale_ * (right - left + 1), h = scale_ * (bottom - top + 1);
  // A run longer than the longest delay goes on as one-pixel frames that change nothing.
  const uint64_t first = std::min<uint64_t>(delay, GIF_MAX_DELAY);
  PutImage(x0, y0, w, h, pending_, static_cast<int>(first));
  for (delay -= first; delay > 0;) {
    const uint64_t piece = std::min<uint64_t>(delay, GIF_MAX_DELAY);
    PutImage(x0, y0, 1, 1, pending_, static_cast<int>(piece));
    delay -= piece;
  }
  shown_ = pending_;
  shownValid_ = true;
  pendingCount_ = 0;
}

bool GifRecorder::Close(std::string* error, bool* empty) {
  if (empty) *empty = false;
  if (gif_ == nullptr) return error_.empty();
  EmitPending();
  GifFileType* gif = static_cast<GifFileType*>(gif_);
  int code = 0;
  const bool closed = EGifCloseFile(gif, &code) == GIF_OK;
  gif_ = nullptr;
  if (!closed) Fail(GifProblem(path_, code));
  if (gifFrames_ == 0) {
    std::remove(path_.c_str());
    if (empty) *empty = true;
  }
  if (!error_.empty()) {
    *error = error_;
    return false;
  }
  return true;
}
