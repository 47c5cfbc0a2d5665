#pragma once
// Where the scripted tour keeps its pictures. The tour numbers them in the
// order they are taken ("07-purchase.png"); the steps a screen's folder
// registers for the tour take their pictures through this.

#include <QString>

#include "robot.h"

namespace ui {

class TourCamera {
 public:
  virtual ~TourCamera() = default;
  // The path of the next picture, "<folder>/<nn>-<name>.png".
  virtual QString shot(const char* name) = 0;
  // Records a picture written to `path` (or says it could not be).
  virtual void saved(bool ok, const QString& path) = 0;
  // A picture of the window of `s`.
  void take(Screen& s, const char* name) {
    const QString p = shot(name);
    saved(s.screenshot(p), p);
  }
};

}  // namespace ui
