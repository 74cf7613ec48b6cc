// @file InputRecorder: writes the taps, drags, wheel turns and keys of a game as a script that replays it.
#pragma once

#include "engine/core/EventDispatcher.h"

#include <cstdio>
#include <string>

class InputRecorder {
public:
  /// `header` is written as comments first (how to replay: seed, step, window).
  InputRecorder(std::FILE* out, const std::string& header);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  /// One dispatched input at `time` (seconds of fixed steps since start-up).
  void record(const eng::EventDispatcher::Dispatched& input, double time);
  /// The run ended at `time`: a replay stops on the same step.
  void finish(double time);

private:
  void line(double time, const std::string& command);
  void flushPress();

  std::FILE* _out;
  int _touch = -1; // the touch being recorded; other fingers are left out
  bool _pressWritten =
      true; // a press is held back until it moves or ends, so that a click in one step is a tap
  double _pressTime = 0;
  eng::Vec2 _pressAt;
  bool _finished = false;
};
