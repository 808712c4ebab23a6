// SPDX-License-Identifier: MIT
// Pictures in the browser: the player's snapshots and recordings become files the page offers
// to save (a PNG drawn by the browser's own encoder, a GIF made by the page), named as the
// scenario names them, without their folders. Difference pictures are the runner's job: the
// page never asks for artifacts.
#include <cstdint>

#include "scenario/Pictures.h"
#include "web/PageBridge.h"

// The page has no folders to make.
bool MakeParentFolders(const std::string&, std::string*) { return true; }

bool WriteFramePng(const std::string& path, const uint8_t* frameBuffer, std::string*) {
  PageSavePng(path, frameBuffer);
  return true;
}

bool WriteDiffPng(const std::string&, const uint8_t*, const uint8_t*, std::string* error) {
  *error = "difference pictures are written by the runner (tq4-scenario --artifacts), not the page";
  return false;
}

namespace {
int32_t RecordingOf(void* handle) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle)); }
}  // namespace

GifRecorder::~GifRecorder() {
  if (gif_ != nullptr) PageRecordingClose(RecordingOf(gif_));
}

bool GifRecorder::Open(const std::string& path, std::string*) {
  path_ = path;
  refreshes_ = 0;
  gif_ = reinterpret_cast<void*>(static_cast<intptr_t>(PageRecordingOpen(path)));
  return true;
}

void GifRecorder::Add(const uint8_t* frameBuffer) {
  if (gif_ == nullptr) return;
  ++refreshes_;
  PageRecordingAdd(RecordingOf(gif_), frameBuffer);
}

bool GifRecorder::Close(std::string*, bool* empty) {
  int32_t frames = 0;
  if (gif_ != nullptr) frames = PageRecordingClose(RecordingOf(gif_));
  gif_ = nullptr;
  if (empty != nullptr) *empty = frames == 0;
  return true;
}
