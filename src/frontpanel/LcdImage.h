// SPDX-License-Identifier: MIT
// Image1, the on-screen LCD: shows its LcdSurface once something has been presented, and
// nothing at all before (the panel beneath shows through). A frame that is already on the
// screen is not drawn or repainted again, so an unchanging display costs no painting.
#pragma once
#include <QWidget>
#include <array>
#include <functional>

#include "frontpanel/LcdSurface.h"
#include "lcd/LcdGeometry.h"

class LcdImage final : public QWidget {
 public:
  LcdImage(QWidget* parent, QColor ground, uint32_t unlit);

  const LcdSurface& Surface() const { return surface_; }
  const QImage& Image() const { return surface_.Image(); }
  // The frame buffer the picture shows, when it shows one as presented (no pixel plotted
  // on its own since); nullptr otherwise.
  const uint8_t* FrameShown() const { return showsFrame_ ? shownFrame_.data() : nullptr; }
  // True once a frame or a pixel has been written.
  bool Painted() const { return painted_; }

  // Shows the frame buffer (912 bytes) at twice its size. Returns false, and marks nothing
  // for repainting, when the picture already shows exactly that frame.
  bool ShowFrame(const uint8_t* frameBuffer);
  // One image pixel (positions outside the image are ignored).
  void PlotPixel(int x, int y, uint32_t colour);
  // Back to nothing presented, as the window starts.
  void Reset();
  // Called after every ShowFrame and Reset, with whether the picture changed (the LCD's
  // accessible text follows it).
  void SetShownHook(std::function<void(bool changed)> shown) { shownHook_ = std::move(shown); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void MarkPainted();

  QColor ground_;
  LcdSurface surface_;
  bool painted_ = false;
  // The frame the picture shows; invalid once a pixel has been plotted on its own.
  std::array<uint8_t, FRAME_BUFFER_SIZE> shownFrame_{};
  bool showsFrame_ = false;
  std::function<void(bool)> shownHook_;
};
