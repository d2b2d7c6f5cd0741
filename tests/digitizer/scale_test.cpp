// The map calibration dialogue and the transform of digitizer points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/commands.h"
#include "session/main_loop.h"
#include "model/map.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::Harness;
using Records = std::vector<std::string>;

// The doubled prefix marks refused input and the cancellation; the ordinary prompts carry a single
// one.
const std::string A2 = A1 + A1;
const Records LINE_PROMPT = {
    " " + A1 + "INPUT TWO POINTS ON A LINE PARALLEL TO THE HORIZON TAL AXIS OF THE MAP--",
    "  THE SECOND MUST BE TO THE RIGHT OF THE FIRST."};
// Also written when ERROR is typed as the first coordinate, which goes back to the third point.
const std::string ABOVE_PROMPT =
    " " + A1 + "INDICATE A POINT ON MAP ABOVE THE LINE PARALLEL TO THE HORIZONTAL AXIS.";
// Written when text is typed where the third point is expected. The points of the line are kept,
// and only the third is asked for again.
const Records ABOVE_AGAIN = {
    " " + A1 + "INDICATE A POINT ABOVE THE LINE PARALLEL TO THE HORIZONTAL AXIS",
    "  OR CANCEL SCALE COMMAND."};
const Records COORDINATE_PROMPT = {
    " " + A1 + "IN THE ORDER THE THREE POINTS WERE ENTERED, INDICATE THE HORIZONTAL,",
    "  THEN THE VERTICAL COORDINATE OF EACH POINT"};
// Followed by LINE_PROMPT, since both points of the line have to be entered again.
const Records NOT_A_POINT = {" " + A2 + "DIGITIZER POINT NOT ENTERED WHEN EXPECTED.",
                             "  TRY AGAIN AS FOLLOWS OR CANCEL SCALE COMMAND."};
// Followed by COORDINATE_PROMPT alone: the three points are kept and all six coordinates are typed
// again.
const std::string NON_NUMERIC =
    " " + A2 + "NON-NUMERIC INPUT DETECTED.  CANCEL SCALE COMMAND  OR TRY AGAIN--";
// Followed by LINE_PROMPT, as the whole dialogue starts over with new points and coordinates.
const Records INACCURATE = {" " + A1 + "SCALING OF MAP INSUFFICIENTLY ACCURATE.",
                            " SCALING OF MAP MUST BE REDONE--", " "};
const std::string CANCELLED = " " + A2 + "SCALE COMMAND CANCELLED.";

// Also runs before main to build PASS. Variables at namespace scope are initialized in the order
// they are defined within a file, so the prompts that PASS uses must stay above it.
Records join(std::initializer_list<Records> parts) {
  Records all;
  for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// One full pass of the dialogue up to the coordinates.
const Records PASS = join({LINE_PROMPT, {ABOVE_PROMPT}, COORDINATE_PROMPT});

// The calibration of the worked example: rotation 0, scale 0.1, both axes +1.
const std::vector<std::string> EXAMPLE = {"1000,1000 3000,1000", "1000,2000", "0 0 200 0 0 100"};

// A case with cancelled false must end in the calibration of EXAMPLE, because the test checks a
// transformed point against it.
struct ScaleCase {
  const char* what;
  std::vector<std::string> typed;
  Records records;
  bool cancelled;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.what; }

class ScaleDialogue : public ::testing::TestWithParam<ScaleCase> {};

// Compares the full list of records, so a prompt that is missing, repeated or out of order fails
// the case. The check for unread lines catches a dialogue that ends before its typed input does.
TEST_P(ScaleDialogue, Dialogue) {
  const ScaleCase& c = GetParam();
  Harness h(c.typed);
  EXPECT_EQ(h.run([](Session& s) { scale_dialogue(s); }), testing::RETURNED) << c.what;
  EXPECT_EQ(h.records(), c.records) << c.what;
  EXPECT_EQ(h.session.term.cancelled(), c.cancelled) << c.what;
  EXPECT_EQ(h.console.unread_lines(), 0u) << c.what;
  // With the first point at 1000,1000 standing for 0,0 and a scale of 0.1, the point 2000,1500
  // gives x = 1000 * 0.1 = 100 and y = 500 * 0.1 = 50.
  if (!c.cancelled) {
    // Every accepted case ends with the example calibration.
    MapPoint p = map_transform(h.session.map, h.session.model.map_axes, 2000, 1500);
    EXPECT_NEAR(p.x, 100.0f, 1e-3f) << c.what;
    EXPECT_NEAR(p.y, 50.0f, 1e-3f) << c.what;
  }
}

// The third point is checked against its typed coordinates. At 0.1 map units per digitizer unit,
// an x of 0.7 instead of 0 is 7 units off and passes, while 1 is 10 units off and does not. The
// passing case still gives the example's result, so the small error does not enter the
// calibration. Line points at one position, or with equal horizontal coordinates, leave no usable
// scale. A point or coordinate that is refused takes the rest of its line with it, as the 55 in "X
// 55" shows.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleDialogue,
    ::testing::Values(
        ScaleCase{"example", EXAMPLE, PASS, false},
        ScaleCase{"all on one line", {"1000,1000 3000,1000 1000,2000 0 0 200 0 0 100"}, PASS,
                  false},
        ScaleCase{"third point 7 units off is accepted",
                  {"1000,1000 3000,1000", "1000,2000", "0 0 200 0 0.7 100"}, PASS, false},
        ScaleCase{"third point 10 units off starts again",
                  {"1000,1000 3000,1000", "1000,2000", "0 0 200 0 1 100", EXAMPLE[0],
                   EXAMPLE[1], EXAMPLE[2]},
                  join({PASS, INACCURATE, PASS}), false},
        ScaleCase{"line points at one position",
                  {"1000,1000 1000,1000", "1000,2000", "0 0 200 0 0 100", EXAMPLE[0],
                   EXAMPLE[1], EXAMPLE[2]},
                  join({PASS, INACCURATE, PASS}), false},
        ScaleCase{"equal horizontal coordinates",
                  {"1000,1000 3000,1000", "1000,2000", "0 0 0 0 0 100", "CANCEL"},
                  join({PASS, INACCURATE, LINE_PROMPT, {CANCELLED}}), true},
        ScaleCase{"third point level with the first",
                  {"1000,1000 3000,1000", "1000,2000", "0 0 200 0 0 0", "CANCEL"},
                  join({PASS, INACCURATE, LINE_PROMPT, {CANCELLED}}), true},
        ScaleCase{"typed number instead of a point",
                  {"1000,1000 12 3000,1000", EXAMPLE[0], EXAMPLE[1], EXAMPLE[2]},
                  join({LINE_PROMPT, NOT_A_POINT, PASS}), false},
        ScaleCase{"ERROR at the second point",
                  {"1000,1000 ERROR", EXAMPLE[0], EXAMPLE[1], EXAMPLE[2]},
                  join({LINE_PROMPT, PASS}), false},
        ScaleCase{"text instead of the third point",
                  {"1000,1000 3000,1000", "X 55", "1000,2000", EXAMPLE[2]},
                  join({LINE_PROMPT, {ABOVE_PROMPT}, ABOVE_AGAIN, COORDINATE_PROMPT}), false},
        ScaleCase{"ERROR at the third point",
                  {"1000,1000 3000,1000", "ERROR", EXAMPLE[0], EXAMPLE[1], EXAMPLE[2]},
                  join({LINE_PROMPT, {ABOVE_PROMPT}, PASS}), false},
        ScaleCase{"ERROR as the first coordinate",
                  {"1000,1000 3000,1000", "1000,1900", "ERROR", "1000,2000", EXAMPLE[2]},
                  join({PASS, {ABOVE_PROMPT}, COORDINATE_PROMPT}), false},
        ScaleCase{"ERROR at a later coordinate",
                  {"1000,1000 3000,1000", "1000,2000", "0 0 200 ERROR", EXAMPLE[2]},
                  join({PASS, COORDINATE_PROMPT}), false},
        ScaleCase{"non-numeric coordinate",
                  {"1000,1000 3000,1000", "1000,2000", "0 0 X 0", EXAMPLE[2]},
                  join({PASS, {NON_NUMERIC}, COORDINATE_PROMPT}), false},
        ScaleCase{"CANCEL at the line", {"1000,1000 CANCEL"}, join({LINE_PROMPT, {CANCELLED}}),
                  true},
        ScaleCase{"CANCEL at the third point", {"1000,1000 3000,1000", "CANC"},
                  join({LINE_PROMPT, {ABOVE_PROMPT, CANCELLED}}), true},
        ScaleCase{"CANCEL at the coordinates", {"1000,1000 3000,1000", "1000,2000", "0 0 CANC"},
                  join({PASS, {CANCELLED}}), true}));

// Each case transforms one digitizer point after calibrating. For the reversed horizontal axis,
// 3000 is 2000 units right of the first point, so x = 200 - 200 = 0. For the reversed vertical
// axis, 1500 is 500 units above the line, so y = 500 - 50 = 450. In the rotated case the line runs
// 600 across and 800 up, a length of 1000 for 100 map units, which again makes the scale 0.1.
TEST(MapTransform, ReflectedAndRotatedCalibrations) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    int ix, iy;
    float x, y;
    // Expected signs in map_axes: -1 where the map coordinate falls to the right or upward,
    // otherwise 1.
    int32_t axis_x, axis_y;
  };
  const Case cases[] = {
      {"worked example", EXAMPLE, 3000, 2000, 200.0f, 100.0f, 1, 1},
      {"reversed horizontal axis",
       {"1000,1000 3000,1000", "1000,2000", "200 0 0 0 200 100"},
       3000, 1500, 0.0f, 50.0f, -1, 1},
      {"reversed vertical axis",
       {"1000,1000 3000,1000", "1000,2000", "0 500 200 500 0 400"},
       2000, 1500, 100.0f, 450.0f, 1, -1},
      // The line rises at an angle with cosine 0.6 and sine 0.8.
      {"rotated",
       {"1000,1000 1600,1800", "0200,1600", "10 20 110 20 10 120"},
       1600, 1800, 110.0f, 20.0f, 1, 1},
      // The line falls: the sine is negative.
      {"rotated the other way",
       {"1000,1000 1600,0200", "1800,1600", "0 0 100 0 0 100"},
       1800, 1600, 0.0f, 100.0f, 1, 1},
  };
  for (const Case& c : cases) {
    Harness h(c.typed);
    h.run([](Session& s) { scale_dialogue(s); });
    // After a cancelled dialogue the transform below would have no calibration from this case to
    // test, so the test stops here.
    ASSERT_FALSE(h.session.term.cancelled()) << c.what;
    EXPECT_EQ(h.session.model.map_axes[0], c.axis_x) << c.what;
    EXPECT_EQ(h.session.model.map_axes[1], c.axis_y) << c.what;
    MapPoint p = map_transform(h.session.map, h.session.model.map_axes, c.ix, c.iy);
    EXPECT_NEAR(p.x, c.x, 1e-3f) << c.what;
    EXPECT_NEAR(p.y, c.y, 1e-3f) << c.what;
  }
  // Looks at the stored values themselves. The line is level, so the cosine is 1 and the sine 0,
  // and 200 map units over 2000 digitizer units make 0.1.
  Harness example(EXAMPLE);
  example.run([](Session& s) { scale_dialogue(s); });
  const MapState& m = example.session.map;
  EXPECT_FLOAT_EQ(m.rotation_cos, 1.0f);
  EXPECT_FLOAT_EQ(m.rotation_sin, 0.0f);
  EXPECT_FLOAT_EQ(m.map_scale_factor, 0.1f);
}

TEST(Scale, FromTheMainLoop) {
  // A first SCALE succeeds; a second one is cancelled and keeps both the calibration
  // and map_scaled.
  Harness h({"SCALE " + EXAMPLE[0], EXAMPLE[1], EXAMPLE[2], "SCALE 0000,0000 5000,0000",
             "0000,5000", "0 0 CANCEL"});
  // The sessions that go through command_loop set this flag, while the tests above call
  // scale_dialogue directly without it.
  h.session.term.job.digitizer_attached = true;
  h.run([](Session& s) { command_loop(s); });
  EXPECT_TRUE(h.session.map.map_scaled);
  // The second SCALE had taken three new points and two coordinates before CANCEL. The result of
  // 100 and 50 shows that none of them replaced the first calibration.
  MapPoint p = map_transform(h.session.map, h.session.model.map_axes, 2000, 1500);
  EXPECT_NEAR(p.x, 100.0f, 1e-3f);
  EXPECT_NEAR(p.y, 50.0f, 1e-3f);

  // With no earlier success, a cancelled SCALE must leave map_scaled false.
  Harness cancelled({"SCALE CANCEL"});
  cancelled.session.term.job.digitizer_attached = true;
  cancelled.run([](Session& s) { command_loop(s); });
  EXPECT_FALSE(cancelled.session.map.map_scaled);
}

}  // namespace
}  // namespace korvan
