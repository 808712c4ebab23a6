// SPDX-License-Identifier: MIT
// Pictures in the browser: the page writes no files, so the player's pictures (snapshot,
// record) are not available there. The page plays scenarios with pictures turned off and
// says which steps it skipped; these stand in for the PNG and GIF writers it never calls.
#include "scenario/Pictures.h"

namespace {
const char* const NOT_HERE = "pictures are not available in the browser";
}

bool MakeParentFolders(const std::string&, std::string* error) {
  *error = NOT_HERE;
  return false;
}

bool WriteFramePng(const std::string&, const uint8_t*, std::string* error) {
  *error = NOT_HERE;
  return false;
}

bool WriteDiffPng(const std::string&, const uint8_t*, const uint8_t*, std::string* error) {
  *error = NOT_HERE;
  return false;
}

GifRecorder::~GifRecorder() = default;

bool GifRecorder::Open(const std::string&, std::string* error) {
  *error = NOT_HERE;
  return false;
}

void GifRecorder::Add(const uint8_t*) {}

bool GifRecorder::Close(std::string*, bool* empty) {
  if (empty != nullptr) *empty = true;
  return true;
}
