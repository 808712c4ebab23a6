// SPDX-License-Identifier: MIT
// The module tq4._core: the instrument session and the readers of its LCD for Python. The
// package tq4 (tq4/__init__.py) builds its Instrument on these.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <tuple>
#include <vector>

#include "Session.h"
#include "instrument/InstrumentState.h"
#include "lcd/LcdGeometry.h"
#include "lcdtext/LcdTextFinder.h"
#include "scenario/Pictures.h"
#include "scenario/StateFields.h"

namespace py = pybind11;

namespace {

// The frame is copied out of the Python bytes and must be exactly FRAME_BUFFER_SIZE long. Any
// other length, including empty bytes, raises ValueError naming both sizes.
LcdFrame FrameOf(const py::bytes& bytes) {
  const std::string data = bytes;
  if (data.size() != FRAME_BUFFER_SIZE) {
    throw py::value_error("a frame is " + std::to_string(FRAME_BUFFER_SIZE) + " bytes, not " +
                          std::to_string(data.size()));
  }
  LcdFrame frame{};
  std::copy(data.begin(), data.end(), frame.begin());
  return frame;
}

// This is the reverse of FrameOf: it builds a new Python bytes object holding all frame.size()
// bytes of the frame.
py::bytes BytesOf(const LcdFrame& frame) {
  return py::bytes(reinterpret_cast<const char*>(frame.data()), frame.size());
}

// (verdict, message, printed, [(failure message, frame bytes)]); the verdict as the
// runner's: "passed", "failed", "rejected", "error".
py::tuple ResultTuple(const SessionResult& result) {
  // The Outcome enum is used directly as the index, so its values must keep this order: passed,
  // failed, rejected, error.
  static const char* const VERDICTS[] = {"passed", "failed", "rejected", "error"};
  py::list failures;
  for (const SessionResult::Failure& failure : result.Failures) {
    failures.append(py::make_tuple(failure.Message, BytesOf(failure.Frame)));
  }
  return py::make_tuple(VERDICTS[static_cast<int>(result.Outcome)], result.Message, result.Printed, failures);
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "The TQ-4 instrument, headless and unpaced, through the scenario reader and player";

  py::class_<InstrumentSession>(module, "Session")
      .def(py::init<>())
      .def(
          "play",
          [](InstrumentSession& session, const std::string& text, const std::string& name, const std::string& baseDir) {
            SessionResult result;
            {
              // The GIL is released while the scenario plays so that other Python threads can run.
              // ResultTuple is called only after the block ends and the GIL is held again, because
              // it builds Python objects.
              py::gil_scoped_release unlocked;
              result = session.Play(text, name, baseDir);
            }
            return ResultTuple(result);
          },
          py::arg("text"), py::arg("name"), py::arg("base_dir"))
      .def("play_file",
           [](InstrumentSession& session, const std::string& path) {
             SessionResult result;
             {
               py::gil_scoped_release unlocked;
               result = session.PlayFile(path);
             }
             return ResultTuple(result);
           })
      .def("close",
           [](InstrumentSession& session) {
             // Closing may wait on the instrument, so the GIL is released here too, but no Python
             // object is touched while it is released.
             py::gil_scoped_release unlocked;
             session.Close();
           })
      .def_property_readonly("closed", &InstrumentSession::Closed)
      .def("field",
           [](const InstrumentSession& session, const std::string& name) {
             // Field reports through the found flag whether the name exists. An unknown name
             // becomes a KeyError carrying that name, rather than returning a value.
             bool found = false;
             const int64_t value = session.Field(name, &found);
             if (!found) throw py::key_error(name);
             return value;
           })
      .def("frame", [](const InstrumentSession& session) { return BytesOf(session.Frame()); })
      .def_property_readonly("passes", &InstrumentSession::Passes)
      .def_property_readonly("on", &InstrumentSession::On)
      .def_property_readonly("screen", [](const InstrumentSession&) { return NameOfScreen(State.CurrentScreen); })
      .def_property_readonly("return_screen",
                             [](const InstrumentSession&) { return NameOfScreen(State.ReturnScreen); });

  // A SessionBusy thrown by any binding reaches Python as tq4._core.InstrumentBusy, a subclass of
  // RuntimeError.
  py::register_exception<SessionBusy>(module, "InstrumentBusy", PyExc_RuntimeError);

  module.def("field_names", [] {
    std::vector<std::string> names;
    // The names come out in the order of the STATE_FIELDS table.
    for (int i = 0; i < STATE_FIELD_COUNT; ++i) names.emplace_back(STATE_FIELDS[i].Name);
    return names;
  });
  module.def("lcd_rows", [](const py::bytes& bytes) {
    const LcdFrame frame = FrameOf(bytes);
    std::vector<std::string> rows;
    for (int y = 0; y < LCD_HEIGHT; ++y) {
      // Each row is LCD_WIDTH characters long, with '.' for an unlit pixel and '#' for a lit one.
      // Rows are listed from y 0 downward.
      std::string row(LCD_WIDTH, '.');
      for (int x = 0; x < LCD_WIDTH; ++x) {
        if (FramePixelLit(frame.data(), x, y)) row[x] = '#';
      }
      rows.push_back(row);
    }
    return rows;
  });
  // (text, font, inverse, x, y, as "print text" writes it) for every text on the LCD.
  module.def("texts", [](const py::bytes& bytes) {
    const LcdFrame frame = FrameOf(bytes);
    std::vector<std::tuple<std::string, std::string, bool, int, int, std::string>> texts;
    for (const LcdTextPlace& place : ListLcdTexts(frame.data())) {
      texts.emplace_back(place.Text, LcdFontName(place.Font), place.Inverse, place.X, place.Y,
                         DescribeLcdTextPlace(place));
    }
    return texts;
  });
  module.def("write_png", [](const py::bytes& bytes, const std::string& path) {
    const LcdFrame frame = FrameOf(bytes);
    std::string error;
    // WriteFramePng fills in the error text on failure, and that text becomes the ValueError
    // message.
    if (!WriteFramePng(path, frame.data(), &error)) throw py::value_error(error);
  });
  module.def("slider_counts_for_g", [](double g) {
    ProfileRow row{};
    // SliderCountsForG fails when no slider pair reads the requested g. On success it returns the
    // pair as (Y, Z) from the filled row.
    if (!SliderCountsForG(g, &row)) {
      throw py::value_error("no slider positions read " + std::to_string(g) + " g: both sliders at their ends read " +
                            "about 7.2 g");
    }
    return py::make_tuple(row.Y, row.Z);
  });
  // FRAME_BYTES lets Python callers check a frame's length before passing it to lcd_rows, texts or
  // write_png.
  module.attr("FRAME_BYTES") = FRAME_BUFFER_SIZE;
}
