// SPDX-License-Identifier: MIT
// Pictures written by the runner, read back with libpng and giflib: the snapshot's pixels
// against the frame (orientation and bit order), a recording's frames, sizes and total
// duration, the record steps, the failure artifacts, and --no-pictures.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PictureReader.h"
#include "support/TempFolder.h"
#include "ToolRun.h"
#include "lcdtext/FrameText.h"
#include "scenario/Pictures.h"
#include "scenario/Runner.h"
#include "scenario/Scenario.h"

namespace {

using Frame = std::array<uint8_t, FRAME_BUFFER_SIZE>;

void Light(Frame& frame, int x, int y) { frame[(y / 8) * LCD_WIDTH + x] |= static_cast<uint8_t>(1u << (y % 8)); }

// An asymmetric frame: a corner, an L near the top left, a pixel at the right, the bottom row's end.
Frame AsymmetricFrame() {
  Frame frame{};
  for (int i = 0; i < 6; ++i) {
    Light(frame, 2, 1 + i);  // the L's upright, pixel rows 1 to 6 (two pages)
    Light(frame, 2 + i, 6);  // its foot
  }
  Light(frame, 0, 0);
  Light(frame, 100, 9);
  Light(frame, 113, 63);
  return frame;
}

// Every 2 x 2 block of the picture holds the colour of its LCD pixel.
void ExpectPictureOfFrame(const Picture& picture, const Frame& frame, const std::string& what) {
  ASSERT_EQ(picture.Width, 228) << what;
  ASSERT_EQ(picture.Height, 128) << what;
  int wrong = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 228; ++x) {
      const bool lit = (frame[(y / 2 / 8) * LCD_WIDTH + x / 2] >> (y / 2 % 8)) & 1;
      const uint32_t want = lit ? 0x000000u : 0xD4D0C8u;
      if (picture.At(x, y) != want && ++wrong <= 5) {
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << picture.At(x, y) << ", not "
                      << want;
      }
    }
  }
}


// The frames the scenario printed with "print lcd", in order.
std::vector<Frame> PrintedFrames(const std::string& printed) {
  std::vector<Frame> frames;
  std::istringstream in(printed);
  std::string line, text;
  int rows = -1;
  while (std::getline(in, line)) {
    if (line.find(": LCD at pump ") != std::string::npos) {
      rows = 0;
      text.clear();
    } else if (rows >= 0) {
      text += line + "\n";
      if (++rows == LCD_HEIGHT) {
        Frame frame{};
        EXPECT_TRUE(TextToFrame(text, frame.data(), nullptr));
        frames.push_back(frame);
        rows = -1;
      }
    }
  }
  return frames;
}

TEST(Pictures, APngHoldsTheFrameTheRightWayUp) {
  TempFolder folder;
  const Frame frame = AsymmetricFrame();
  std::string error;
  ASSERT_TRUE(WriteFramePng(folder / "new/folder/frame.png", frame.data(), &error)) << error;
  Picture picture;
  ASSERT_TRUE(ReadPng(folder / "new/folder/frame.png", &picture));
  ExpectPictureOfFrame(picture, frame, "written frame");
  EXPECT_EQ(picture.At(0, 0), 0x000000u);
  EXPECT_EQ(picture.At(227, 0), 0xD4D0C8u);
  EXPECT_EQ(picture.At(227, 127), 0x000000u);
  EXPECT_EQ(picture.At(0, 127), 0xD4D0C8u);

  // A folder in the way of the file: a clear error, no picture.
  folder.Write("blocked", "a file");
  EXPECT_FALSE(WriteFramePng(folder / "blocked/frame.png", frame.data(), &error));
  EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

TEST(Pictures, ASnapshotIsTheFrameTheLcdShows) {
  TempFolder folder;
  const std::string scn = folder.Write(
      "flow.scn", "preset Down\nbutton on\nwait 80\nprint lcd\nsnapshot shots/main.png\nkeys select\nwait 1\n"
                  "snapshot shots/menu.png\nprint lcd\n");
  const ToolRun run = RunTool({scn});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Frame> frames = PrintedFrames(run.out);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_NE(frames[0], frames[1]);
  Picture main, menu;
  ASSERT_TRUE(ReadPng(folder / "shots/main.png", &main));
  ASSERT_TRUE(ReadPng(folder / "shots/menu.png", &menu));
  ExpectPictureOfFrame(main, frames[0], "main display");
  ExpectPictureOfFrame(menu, frames[1], "main menu");
}

TEST(Pictures, ARecordingMergesRepeatedFramesAndKeepsTheTotalDuration) {
  TempFolder folder;
  Frame a{}, b = AsymmetricFrame(), c = b;
  Light(c, 57, 32);
  GifRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(folder / "gif/abc.gif", &error)) << error;
  // a a b c c c: three GIF frames of 2, 1 and 3 refreshes (100/60 cs each).
  for (const Frame* frame : {&a, &a, &b, &c, &c, &c}) recorder.Add(frame->data());
  ASSERT_TRUE(recorder.Close(&error)) << error;

  Animation gif;
  ASSERT_TRUE(ReadGif(folder / "gif/abc.gif", &gif));
  EXPECT_EQ(gif.Width, 228);
  EXPECT_EQ(gif.Height, 128);
  ASSERT_EQ(gif.Frames.size(), 3u);
  // Running totals 2, 3 and 6 refreshes are 3.3, 5 and 10 cs: delays 3, 2 and 5.
  EXPECT_EQ(gif.Frames[0].Delay, 3);
  EXPECT_EQ(gif.Frames[1].Delay, 2);
  EXPECT_EQ(gif.Frames[2].Delay, 5);
  EXPECT_EQ(gif.TotalDelay(), 10);
  // The first frame is whole; later ones only the rectangle that changed, and the pictures
  // they build are the frames.
  EXPECT_EQ(gif.Frames[0].Width * gif.Frames[0].Height, 228 * 128);
  EXPECT_EQ(gif.Frames[2].Left, 114);
  EXPECT_EQ(gif.Frames[2].Top, 64);
  EXPECT_EQ(gif.Frames[2].Width * gif.Frames[2].Height, 2 * 2);
  ExpectPictureOfFrame(gif.Frames[0].Canvas, a, "frame 1");
  ExpectPictureOfFrame(gif.Frames[1].Canvas, b, "frame 2");
  ExpectPictureOfFrame(gif.Frames[2].Canvas, c, "frame 3");
}

TEST(Pictures, ARunLongerThanTheLongestDelayKeepsItsDuration) {
  TempFolder folder;
  Frame a{}, b = AsymmetricFrame();
  GifRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(folder / "long.gif", &error)) << error;
  recorder.Add(a.data());
  for (int i = 0; i < 100000; ++i) recorder.Add(b.data());  // 1666.7 s, beyond 655.35 s
  ASSERT_TRUE(recorder.Close(&error)) << error;
  Animation gif;
  ASSERT_TRUE(ReadGif(folder / "long.gif", &gif));
  EXPECT_EQ(gif.TotalDelay(), (100001L * 5 + 1) / 3);
  ASSERT_EQ(gif.Frames.size(), 4u);
  for (const GifFrame& frame : gif.Frames) EXPECT_LE(frame.Delay, 65535);
  ExpectPictureOfFrame(gif.Frames.back().Canvas, b, "last frame");
}

TEST(Pictures, NoGifFrameIsShorterThanTwoCentiseconds) {
  // Frames that change on every refresh, as the splash does: 1/60 s each would round to
  // 2, 2, 1, ... cs, and browsers show a 1 cs frame for 10. The short ones are dropped and
  // the next frame shows from their start, so the total stays right.
  TempFolder folder;
  GifRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(folder / "moving.gif", &error)) << error;
  Frame frame{};
  for (int i = 0; i < 60; ++i) {
    Light(frame, i, 10);
    recorder.Add(frame.data());
  }
  ASSERT_TRUE(recorder.Close(&error)) << error;
  Animation gif;
  ASSERT_TRUE(ReadGif(folder / "moving.gif", &gif));
  for (const GifFrame& shown : gif.Frames) EXPECT_GE(shown.Delay, 2);
  EXPECT_NEAR(gif.TotalDelay(), 100, 1) << "60 refreshes, within the last frame's rounding";
  EXPECT_GE(gif.Frames.size(), 40u) << "two frames in three are kept";
  ExpectPictureOfFrame(gif.Frames.back().Canvas, frame, "the last frame");

  // A recording that ends on a frame of one refresh still gives it 2 cs.
  ASSERT_TRUE(recorder.Open(folder / "short-end.gif", &error)) << error;
  const Frame blank{};
  recorder.Add(blank.data());
  recorder.Add(frame.data());  // 1.7 cs, then 1.7 cs: 2, then 1 raised to 2
  ASSERT_TRUE(recorder.Close(&error)) << error;
  Animation ending;
  ASSERT_TRUE(ReadGif(folder / "short-end.gif", &ending));
  ASSERT_EQ(ending.Frames.size(), 2u) << "a recorder opened again starts a new, whole picture";
  EXPECT_EQ(ending.Frames[0].Width * ending.Frames[0].Height, 228 * 128);
  EXPECT_EQ(ending.Frames[0].Delay, 2);
  EXPECT_EQ(ending.Frames[1].Delay, 2);
}

TEST(Pictures, ScaleMakesEachLcdPixelABlockOfThatSize) {
  TempFolder folder;
  const std::string scn = folder.Write(
      "flow.scn", "button on\nwait 80\nprint lcd\nsnapshot main.png\nrecord main.gif\nkeys select\nwait 1\n"
                  "record stop\nrecord again.gif\nwait 2\n");
  for (const int scale : {1, 3}) {
    const ToolRun run = RunTool({"--scale", std::to_string(scale), scn});
    ASSERT_EQ(run.status, 0) << run.err;
    const Frame frame = PrintedFrames(run.out).at(0);
    Picture png;
    ASSERT_TRUE(ReadPng(folder / "main.png", &png));
    ASSERT_EQ(png.Width, 114 * scale);
    ASSERT_EQ(png.Height, 64 * scale);
    Animation gif, again;
    ASSERT_TRUE(ReadGif(folder / "main.gif", &gif));
    ASSERT_TRUE(ReadGif(folder / "again.gif", &again));
    EXPECT_EQ(gif.Width, 114 * scale);
    EXPECT_EQ(again.Height, 64 * scale);
    EXPECT_EQ(again.Frames.at(0).Width * again.Frames.at(0).Height, 114 * 64 * scale * scale);
    int wrong = 0;
    for (int y = 0; y < 64 * scale; ++y) {
      for (int x = 0; x < 114 * scale; ++x) {
        const bool lit = (frame[(y / scale / 8) * LCD_WIDTH + x / scale] >> (y / scale % 8)) & 1;
        const uint32_t want = lit ? 0x000000u : 0xD4D0C8u;
        wrong += png.At(x, y) != want;
        wrong += gif.Frames.at(0).Canvas.At(x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << "scale " << scale;
  }
  // The next run without the option is back at twice the size.
  ASSERT_EQ(RunTool({scn}).status, 0);
  Picture png;
  ASSERT_TRUE(ReadPng(folder / "main.png", &png));
  EXPECT_EQ(png.Width, 228);
}

TEST(Pictures, RecordTheSessionAndAPartOfIt) {
  TempFolder folder;
  const std::string scn = folder.Write(
      "flow.scn", "button on\nwait 80\nrecord part/menu.gif\nkeys select cw\nwait 28\nrecord stop\nwait 10\n");
  const ToolRun run = RunTool({"--record", folder / "session.gif", scn});
  ASSERT_EQ(run.status, 0) << run.err;

  // The session: every presented frame, one a pass, from the first splash pass on.
  Animation session;
  ASSERT_TRUE(ReadGif(folder / "session.gif", &session));
  const long passes = 80 + 1 + 2 + 28 + 10;
  EXPECT_EQ(session.TotalDelay(), (passes * 5 + 1) / 3);
  EXPECT_EQ(session.Width, 228);
  EXPECT_EQ(session.Height, 128);
  EXPECT_GT(session.Frames.size(), 30u) << "the splash moves (one frame in three too short to keep)";
  EXPECT_LT(session.Frames.size(), 80u) << "repeated frames are merged";

  // The part: the frame on the LCD when it started, then the 30 passes up to "record stop".
  Animation part;
  ASSERT_TRUE(ReadGif(folder / "part/menu.gif", &part));
  EXPECT_EQ(part.TotalDelay(), (31L * 5 + 1) / 3);
  ASSERT_GE(part.Frames.size(), 2u);
  // It opens on the main display, which the session showed too, and ends on the menu the
  // session ended on.
  EXPECT_NE(part.Frames.front().Canvas.Pixels, part.Frames.back().Canvas.Pixels);
  EXPECT_EQ(part.Frames.back().Canvas.Pixels, session.Frames.back().Canvas.Pixels);
  bool shown = false;
  for (const GifFrame& frame : session.Frames) shown = shown || frame.Canvas.Pixels == part.Frames.front().Canvas.Pixels;
  EXPECT_TRUE(shown);
}

TEST(Pictures, AFailedFrameLeavesExpectedActualAndDifference) {
  TempFolder folder;
  std::string blank;
  for (int y = 0; y < 64; ++y) blank += std::string(114, '.') + "\n";
  const std::string scn = folder.Write("lcd_check.scn", "button on\nwait 80\nexpect lcd\n" + blank);
  const ToolRun run = RunTool({"--artifacts", folder / "artifacts", scn});
  EXPECT_EQ(run.status, 1);
  Picture expected, actual, diff;
  ASSERT_TRUE(ReadPng(folder / "artifacts/lcd_check-line3-expected.png", &expected)) << run.err;
  ASSERT_TRUE(ReadPng(folder / "artifacts/lcd_check-line3-actual.png", &actual));
  ASSERT_TRUE(ReadPng(folder / "artifacts/lcd_check-line3-diff.png", &diff));
  ExpectPictureOfFrame(expected, Frame{}, "expected");
  // Every pixel lit in the actual frame only is marked blue in the difference, the rest grey.
  int marked = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 228; ++x) {
      const bool lit = actual.At(x, y) == 0x000000u;
      EXPECT_EQ(diff.At(x, y), lit ? PICTURE_ACTUAL_ONLY : PICTURE_UNLIT);
      marked += lit;
    }
  }
  EXPECT_GT(marked, 0);
  EXPECT_NE(run.err.find("lcd_check-line3-"), std::string::npos) << run.err;
}

TEST(Pictures, NoPicturesPlaysEverythingAndWritesNothing) {
  TempFolder folder;
  std::string blank;
  for (int y = 0; y < 64; ++y) blank += std::string(114, '.') + "\n";
  const std::string scn = folder.Write(
      "flow.scn", "button on\nrecord r.gif\nwait 80\nsnapshot s.png\nrecord stop\nexpect lcd\n" + blank);
  const ToolRun run = RunTool({"--no-pictures", "--record", folder / "session.gif", "--artifacts", folder / "art", scn});
  EXPECT_EQ(run.status, 1) << "the frame is still checked";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"flow.scn"});
}

TEST(Pictures, APictureThatCannotBeWrittenStopsTheScenario) {
  TempFolder folder;
  folder.Write("blocked", "a file, not a folder");
  const std::string scn = folder.Write("flow.scn", "button on\nwait 80\nsnapshot blocked/s.png\nexpect GNow 0\n");
  const ToolRun run = RunTool({scn});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("flow.scn:3: snapshot blocked/s.png: cannot create the folder"), std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("rejected at line 3"), std::string::npos) << run.out;

  const ToolRun record = RunTool({"--record", folder / "blocked/session.gif", scn});
  EXPECT_EQ(record.status, 2);
  EXPECT_NE(record.err.find("cannot create the folder"), std::string::npos) << record.err;
}

}  // namespace
