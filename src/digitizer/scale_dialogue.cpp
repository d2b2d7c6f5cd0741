// The SCALE dialogue: three digitized map points and their typed map coordinates give
// a calibration, which is tested on the third point and installed only when it is
// accurate enough.
#include <array>
#include <cmath>
#include <string>

#include "model/map.h"
#include "digitizer/scale_dialogue.h"

namespace korvan {

namespace {

// Largest error on the test point, in digitizer units, of an accepted calibration.
constexpr float MAX_TEST_ERROR = 8.0f;

struct DigitizedPoint {
  float x;
  float y;
};

// Where the dialogue goes after one of its steps.
enum class Next { GO_ON, RESTART, BACK, CANCEL };

bool is_keyword(const Token& token, const char* four) {
  return token.token_class == KEYWORD && token.is(four);
}

DigitizedPoint point_of(const Token& token) {
  return DigitizedPoint{static_cast<float>(token.token_code), token.token_value};
}

// Reads the two points of the horizontal line.
Next read_line_points(ScaleContext& s, DigitizedPoint& p1, DigitizedPoint& p2) {
  for (DigitizedPoint* p : {&p1, &p2}) {
    const Token t = s.read_token(DIGITIZER_POINT);
    if (t.accepted) {
      *p = point_of(t);
      continue;
    }
    const Token refused = s.read_token(ANY);
    if (is_keyword(refused, "CANC")) return Next::CANCEL;
    if (is_keyword(refused, "ERRO")) return Next::RESTART;
    s.out.line(" " + s.alert2() + "DIGITIZER POINT NOT ENTERED WHEN EXPECTED.");
    s.out.line("  TRY AGAIN AS FOLLOWS OR CANCEL SCALE COMMAND.");
    s.discard_line();
    return Next::RESTART;
  }
  return Next::GO_ON;
}

// Reads the point above the line.
Next read_third_point(ScaleContext& s, DigitizedPoint& p3) {
  s.out.line(" " + s.alert() +
             "INDICATE A POINT ON MAP ABOVE THE LINE PARALLEL TO THE HORIZONTAL AXIS.");
  for (;;) {
    const Token t = s.read_token(ANY);
    if (t.token_class == DIGITIZER_POINT) {
      p3 = point_of(t);
      return Next::GO_ON;
    }
    if (is_keyword(t, "CANC")) return Next::CANCEL;
    if (is_keyword(t, "ERRO")) return Next::RESTART;
    s.out.line(" " + s.alert() +
               "INDICATE A POINT ABOVE THE LINE PARALLEL TO THE HORIZONTAL AXIS");
    s.out.line("  OR CANCEL SCALE COMMAND.");
    s.discard_line();
  }
}

// Reads X1, Y1, X2, Y2, X3, Y3; BACK returns to the third point.
Next read_map_coordinates(ScaleContext& s, std::array<float, 6>& xy) {
  for (;;) {
    s.out.line(" " + s.alert() +
               "IN THE ORDER THE THREE POINTS WERE ENTERED, INDICATE THE HORIZONTAL,");
    s.out.line("  THEN THE VERTICAL COORDINATE OF EACH POINT");
    bool again = false;
    for (std::size_t i = 0; i < xy.size() && !again; ++i) {
      const Token t = s.read_token(ANY);
      if (t.token_class == INTEGER || t.token_class == REAL) {
        xy[i] = t.token_value;
        continue;
      }
      if (is_keyword(t, "CANC")) return Next::CANCEL;
      if (is_keyword(t, "ERRO")) {
        if (i == 0) return Next::BACK;
      } else {
        s.out.line(" " + s.alert2() +
                   "NON-NUMERIC INPUT DETECTED.  CANCEL SCALE COMMAND  OR TRY AGAIN--");
        s.discard_line();
      }
      again = true;
    }
    if (!again) return Next::GO_ON;
  }
}

float sign_of(float value) { return value < 0.0f ? -1.0f : 1.0f; }

// Computes the calibration from the three points and their map coordinates and tests
// it on the third point. False when it is not accurate enough, or cannot be computed
// (coincident line points, equal horizontal coordinates of the line, or a third point
// level with the first).
bool calibrate(const std::array<DigitizedPoint, 3>& p, const std::array<float, 6>& xy,
               MapState& map, std::array<int32_t, 2>& axes) {
  const float x1 = xy[0], y1 = xy[1], x2 = xy[2], x3 = xy[4], y3 = xy[5];
  const float da = p[1].x - p[0].x;
  const float db = p[1].y - p[0].y;
  const float length = std::sqrt(da * da + db * db);
  if (!(length > 0.0f) || x2 == x1 || y3 == y1) return false;
  map.rotation_cos = da / length;
  map.rotation_sin = std::sqrt(std::fmax(0.0f, 1.0f - map.rotation_cos * map.rotation_cos));
  if (db < 0.0f) map.rotation_sin = -map.rotation_sin;
  map.map_scale_factor = std::fabs(x2 - x1) / length;
  if (!(map.map_scale_factor > 0.0f) || !std::isfinite(map.map_scale_factor)) return false;
  axes = {static_cast<int32_t>(sign_of(x2 - x1)), static_cast<int32_t>(sign_of(y3 - y1))};
  map.digitizer_x0 = p[0].x;
  map.digitizer_y0 = p[0].y;
  map.map_x0 = x1;
  map.map_y0 = y1;
  const MapPoint test =
      map_transform(map, axes, static_cast<int>(p[2].x), static_cast<int>(p[2].y));
  const float error = std::hypot(test.x - x3, test.y - y3) / map.map_scale_factor;
  return error < MAX_TEST_ERROR;  // false for a result that is not a number
}

}  // namespace

void scale_dialogue(ScaleContext& s) {
  std::array<DigitizedPoint, 3> points{};
  std::array<float, 6> xy{};
  for (;;) {
    s.out.line(" " + s.alert() +
               "INPUT TWO POINTS ON A LINE PARALLEL TO THE HORIZON TAL AXIS OF THE MAP--");
    s.out.line("  THE SECOND MUST BE TO THE RIGHT OF THE FIRST.");
    Next next = read_line_points(s, points[0], points[1]);
    if (next == Next::GO_ON) {
      do {
        next = read_third_point(s, points[2]);
        if (next == Next::GO_ON) next = read_map_coordinates(s, xy);
      } while (next == Next::BACK);  // ERROR at the first coordinate: the third point again
    }
    if (next == Next::CANCEL) {
      s.mark_cancelled();
      s.out.line(" " + s.alert2() + "SCALE COMMAND CANCELLED.");
      return;
    }
    if (next == Next::RESTART) continue;

    MapState map = s.map;
    std::array<int32_t, 2> axes = s.model.map_axes;
    if (calibrate(points, xy, map, axes)) {
      s.map = map;
      s.model.map_axes = axes;
      return;
    }
    s.out.line(" " + s.alert() + "SCALING OF MAP INSUFFICIENTLY ACCURATE.");
    s.out.line(" SCALING OF MAP MUST BE REDONE--");
    s.out.line(" ");
    s.discard_line();
  }
}

}  // namespace korvan
