// SPDX-License-Identifier: MIT
// The LCD image widget.
#include "frontpanel/LcdImage.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

LcdImage::LcdImage(QWidget* parent, QColor ground, uint32_t unlit)
    : QWidget(parent), ground_(ground), surface_(ground, unlit) {
  // The picture covers the whole widget once painted; before that the panel shows through.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool LcdImage::ShowFrame(const uint8_t* frameBuffer) {
  // An equal frame is skipped only while showsFrame_ holds, since a plotted pixel leaves
  // shownFrame_ unlike the picture; then nothing is copied, presented or repainted.
  if (showsFrame_ && std::equal(shownFrame_.begin(), shownFrame_.end(), frameBuffer)) {
    if (shownHook_) shownHook_(false);
    return false;
  }
  // The copy lets the next call compare against exactly what is shown.
  std::copy(frameBuffer, frameBuffer + FRAME_BUFFER_SIZE, shownFrame_.begin());
  showsFrame_ = true;
  surface_.Present(frameBuffer);
  MarkPainted();
  if (shownHook_) shownHook_(true);
  return true;
}

void LcdImage::PlotPixel(int x, int y, uint32_t colour) {
  // The next ShowFrame of the same frame then redraws over this pixel.
  showsFrame_ = false;
  surface_.Plot(x, y, colour);
  MarkPainted();
}

void LcdImage::Reset() {
  surface_ = LcdSurface(ground_, surface_.Unlit());
  painted_ = false;
  showsFrame_ = false;
  // Until something is painted again the panel shows through.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  update();
  if (shownHook_) shownHook_(true);
}

void LcdImage::MarkPainted() {
  if (!painted_) {
    painted_ = true;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
  }
  update();
}

void LcdImage::paintEvent(QPaintEvent* event) {
  if (!painted_) {
    return;
  }
  QPainter painter(this);
  // Only the exposed rectangle is copied from the surface.
  painter.drawImage(event->rect(), surface_.Image(), event->rect());
}
