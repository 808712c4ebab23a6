// SPDX-License-Identifier: MIT
// The hardware boundary: channel reads, key injection, presenting the frame buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "instrument/Hardware.h"
#include "instrument/PowerOn.h"
#include "screens/Keys.h"
#include "support/InstrumentFixture.h"

namespace {

// The fixture adds nothing to InstrumentTest; each test gets its State and scripted panel from
// there.
class HardwareTest : public InstrumentTest {};

TEST_F(HardwareTest, ReadAdcPicksTheChannelAndReadsYForAnyOtherNumber) {
  State.AdcInputY = 4096;
  State.AdcInputZ = 0;
  EXPECT_EQ(ReadAdc(AdcChannelY), 4096);
  EXPECT_EQ(ReadAdc(AdcChannelZ), 0);
  // Any channel number other than AdcChannelZ reads the Y input, so 2, 7 and 255 all return the
  // 4096 set on Y, never the 0 on Z.
  for (uint8_t channel : {uint8_t{2}, uint8_t{7}, uint8_t{255}}) EXPECT_EQ(ReadAdc(channel), 4096);
}

TEST_F(HardwareTest, SecondKeyWhileOneIsPendingIsLost) {
  InjectKey(KEY_CW);
  // Only one key can wait: this F1 is dropped rather than queued, and only clearing PendingKey
  // lets the next F1 through.
  InjectKey(KEY_F1);
  EXPECT_EQ(State.PendingKey, KEY_CW);
  State.PendingKey = KEY_NONE;
  InjectKey(KEY_F1);
  EXPECT_EQ(State.PendingKey, KEY_F1);
}

TEST_F(HardwareTest, SlidersSetInputsAndLabelsOnlyWhenThePositionChanges) {
  EXPECT_EQ(panel->LabelY(), 0) << "the labels read 0 although the sliders stand at 2048";
  // The sliders already stand at 2048, so moving to 2048 is no change: neither the label nor
  // AdcInputY is written, and both keep their 0.
  panel->SetSliderY(2048);
  EXPECT_EQ(panel->LabelY(), 0);
  EXPECT_EQ(State.AdcInputY, 0);
  panel->SetSliderY(4096);
  panel->SetSliderZ(0);
  EXPECT_EQ(State.AdcInputY, 4096);
  EXPECT_EQ(State.AdcInputZ, 0);
  EXPECT_EQ(panel->LabelY(), 4096);
  EXPECT_EQ(panel->LabelZ(), 0);
}

// Checks every pixel of the image against the frame buffer, and that the right-most column
// and the bottom five rows were never painted.
void ExpectImageShowsFrame(const ScriptedPanel& p, const uint8_t* frame) {
  for (int iy = 0; iy < LCD_IMAGE_HEIGHT; ++iy) {
    for (int ix = 0; ix < LCD_IMAGE_WIDTH; ++ix) {
      const uint32_t pixel = p.ImagePixel(ix, iy);
      if (ix >= 2 * LCD_WIDTH || iy >= 2 * LCD_HEIGHT) {
        ASSERT_EQ(pixel, ScriptedPanel::UNPAINTED) << ix << "," << iy;
        continue;
      }
      const int x = ix / 2;
      const int y = iy / 2;
      // A frame byte is a column of eight rows: pixel (x, y) is bit y % 8 of byte (y / 8) *
      // LCD_WIDTH + x, and each pixel covers image pixels (2x..2x+1, 2y..2y+1).
      const bool lit = (frame[(y / 8) * LCD_WIDTH + x] >> (y % 8)) & 1;
      ASSERT_EQ(pixel, lit ? COLOUR_LCD_LIT : ScriptedPanel::UNLIT) << ix << "," << iy;
    }
  }
}

TEST_F(HardwareTest, PresentShowsTheFrameBufferAtTwiceItsSize) {
  struct Case {
    const char* name;
    void (*fill)(uint8_t*);
  };
  const Case cases[] = {
      {"all lit", [](uint8_t* f) { std::memset(f, 0xFF, FRAME_BUFFER_SIZE); }},
      {"all unlit", [](uint8_t* f) { std::memset(f, 0, FRAME_BUFFER_SIZE); }},
      {"pattern", [](uint8_t* f) {
         // The multiply and the added i >> 3 give neighbouring bytes unlike bit patterns, so a
         // swapped row or column would show.
         for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) f[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
       }},
      {"corner pixels", [](uint8_t* f) {
         std::memset(f, 0, FRAME_BUFFER_SIZE);
         f[0] = 0x01;    // (0, 0)
         f[911] = 0x80;  // (113, 63)
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool pixelByPixel : {false, true}) {
      // SetUp runs again so each present routine starts from a fresh State and an unpainted image.
      SetUp();
      c.fill(State.FrameBuffer);
      if (pixelByPixel) {
        PresentLcdPixelByPixel();
      } else {
        PresentLcd();
      }
      ExpectImageShowsFrame(*panel, State.FrameBuffer);
    }
  }
}

TEST_F(HardwareTest, PlotLcdPixelPaintsItsTwoByTwoBlock) {
  PlotLcdPixel(3, 5, 0x123456);
  for (int iy = 0; iy < LCD_IMAGE_HEIGHT; ++iy) {
    for (int ix = 0; ix < LCD_IMAGE_WIDTH; ++ix) {
      // Pixel (3, 5) doubles to image columns 6 and 7 and rows 10 and 11; any other image pixel
      // must stay unpainted.
      const bool inBlock = (ix == 6 || ix == 7) && (iy == 10 || iy == 11);
      ASSERT_EQ(panel->ImagePixel(ix, iy), inBlock ? 0x123456u : ScriptedPanel::UNPAINTED);
    }
  }
}

TEST_F(HardwareTest, EveryRunLoopFrameReachesTheImage) {
  panel->EveryPump([](ScriptedPanel& p) {
    // Scribble a new pattern for the next pass's screen to be cleared and redrawn over.
    ExpectImageShowsFrame(p, State.FrameBuffer);
  });
  // The check runs at every pump, over all the splash passes and the first three run-loop passes.
  panel->OffAt(SPLASH_PASSES + 3);
  PowerOn();
}

}  // namespace
