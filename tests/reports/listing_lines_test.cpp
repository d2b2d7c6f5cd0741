// Node and pipe lines with their headings, and the element sections in every form.
#include <gtest/gtest.h>

#include "reports/automatic_listing.h"
#include "reports/listing_lines.h"
#include "reports/report_fixture.h"
#include "support/records.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::Harness;
using testing::join;
using Records = std::vector<std::string>;

// One blank and 140 asterisks, 141 characters in all. The decorated listings are expected to carry
// this record directly above and directly below each section title.
const std::string STARS = " " + std::string(140, '*');

// Records written by body on the small network (flow unit US GPM unless changed).
Records written(const std::function<void(Session&)>& body,
                const std::function<void(Session&)>& change = nullptr) {
  // The order matters: the network is built first so that change can override single values of it,
  // and both come before body writes anything. Each call has its own harness, so neither records
  // nor changed values pass from one test to another.
  Harness h;
  testing::small_network(h.session);
  if (change) change(h.session);
  h.run(body);
  return h.take_records();
}

// Slots 2 and 3 are nodes B and C. Each node takes two records, with demands A and B and the X
// coordinate on the first, and demands C and D and the Y coordinate on the second. Only C, whose
// pressure is set, goes on past the elevation.
TEST(NodeLines, InputFormEndsAfterElevationUnlessThePressureIsSet) {
  const Records r = written([](Session& s) {
    node_heading(s, ListingForm::INPUT);
    node_line(s, ListingForm::INPUT, 2);
    node_line(s, ListingForm::INPUT, 3);
  });
  // The whole list is compared, so a missing blank record, an extra record or a different number
  // of trailing blanks fails the test.
  EXPECT_EQ(r, (Records{
                   " ",
                   "                   DEMAND A    DEMAND B        XCOOR",
                   "     NODE CL ND    DEMAND C    DEMAND D        YCOOR    ELEV PRESS",
                   // Negative coordinates are shown positive.
                   "        B  2  3      1.5000      2.2500      1234.50    20.0",
                   "                     0.0000      0.1250        56.25",
                   // The pressure node's set pressure: (200 - 100) ft x 0.4329 psi/ft.
                   "        C  1  1      0.0000      0.0000         0.00   100.0  43.3",
                   "                     0.0000      0.0000         0.00",
               }));
}

// One flow unit code with the node line and the pipe line expected under it. The network behind
// the lines is the same in each case.
struct FlowUnitCase {
  int32_t code;
  // The blanks at the end are part of the expected record and must be kept when a case is edited.
  const char* node_line;
  const char* pipe_line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FlowUnitCase. Without it a failure would show the raw bytes of the struct. Cases with the same
// decimals print the same text, and the index in the test name tells them apart.
void PrintTo(const FlowUnitCase& c, std::ostream* os) { *os << c.node_line; }

// The fixture holds no state because written() builds a new session for each call.
class FlowFieldTest : public ::testing::TestWithParam<FlowUnitCase> {};

TEST_P(FlowFieldTest, OutputLinesTakeTheDecimalsOfTheFlowUnit) {
  const FlowUnitCase& c = GetParam();
  // The second lambda holds c by reference, which is sound because written() calls it before
  // returning.
  const Records r = written(
      [](Session& s) {
        node_heading(s, ListingForm::OUTPUT);
        node_line(s, ListingForm::OUTPUT, 2);
        pipe_heading(s, ListingForm::OUTPUT);
        pipe_line(s, ListingForm::OUTPUT, 3);
      },
      [&](Session& s) { s.model.unit_codes[FLOW] = c.code; });
  // A heading brings its own blank record in front, so the second blank here opens the pipe
  // heading and does not close the node line.
  EXPECT_EQ(r, (Records{" ", "     NODE ELEVATION     FLOW       HGL   PRESSURE", c.node_line, " ",
                        "                                    HEAD   HEAD/UNIT",
                        " PIPE     FROM       TO     FLOW    LOSS    LENGTH      VEL.",
                        c.pipe_line}));
}

// Codes 6 and 4 give the flow one decimal, and codes 3 and 1 give it four: 5.0 against 5.0000 for
// node B. Only the unit code is changed, after the network is built, so the values themselves and
// the other columns are the same in the four cases.
INSTANTIATE_TEST_SUITE_P(
    Units, FlowFieldTest,
    ::testing::Values(
        FlowUnitCase{6, "        B     20.0       5.0    170.00    64.90          ",
                     "    3        B        D      7.0   50.00  0.200         0.1"},
        FlowUnitCase{3, "        B     20.0    5.0000    170.00    64.90          ",
                     "    3        B        D   7.0000   50.00  0.200         0.1"},
        FlowUnitCase{1, "        B     20.0    5.0000    170.00    64.90          ",
                     "    3        B        D   7.0000   50.00  0.200         0.1"},
        FlowUnitCase{4, "        B     20.0       5.0    170.00    64.90          ",
                     "    3        B        D      7.0   50.00  0.200         0.1"}));

// Pipe 1 has a head loss of -20.00 over a length of 1000, a gradient of -0.02, which is written as
// -0.200E-01. The gradient 0.200 of pipe 3 in the flow unit cases stays in fixed form.
TEST(PipeLines, InputFormAndASmallGradientInExponentForm) {
  const Records r = written([](Session& s) {
    pipe_heading(s, ListingForm::INPUT);
    pipe_line(s, ListingForm::INPUT, 1);
    pipe_line(s, ListingForm::OUTPUT, 1);
  });
  EXPECT_EQ(r, (Records{" ", "          FROM      TO                   ROUGHNESS",
                        " PIPE     NODE     NODE   LENGTH   DIAM    COEFF",
                        "    1        A        B   1000.0   12.0   100.0000",
                        "    1        A        B     10.0  -20.00 -0.200E-01     0.0"}));
}

// A number that would fill its field right after a digit, or overflow it, keeps one blank
// in front by losing decimals: until now a head loss of -1245.59 cm printed as
// "-82.6-1245.59" and a set pressure above 999.9 g/cm2 as asterisks.
TEST(ListingColumns, WideNumbersKeepABlankInFront) {
  // No heading is written, so r[0] is the pipe line and r[1] the first of the two records of node
  // C. The section records come after them.
  const Records r = written(
      [](Session& s) {
        pipe_line(s, ListingForm::OUTPUT, 1);
        node_line(s, ListingForm::INPUT, 3);
        print_sections(s, SectionKind::RESERVOIRS, ListingForm::INPUT, SectionChain::SINGLE, '1');
      },
      [](Session& s) {
        s.analysis.pipe_flow[1] = -82.6f;
        // With two decimals this takes eight characters, the full width of its column, so it is
        // expected as -1245.6 with a blank in front. The gradient is expected to stay at
        // -0.200E-01, which shows that it is not worked out from this head loss when the line is
        // printed.
        s.analysis.pipe_headloss[1] = -1245.59f;
        // Seven characters with its one decimal, which still leaves a blank in the eight-character
        // column, so no decimal is lost.
        s.analysis.pipe_velocity[1] = 12345.6f;
        // Grade 20 ft over the 100 ft node, at 1000 psi: a set pressure of 1000.
        Model& m = s.model;
        // The table is used from index 1, and the reservoir is looked up by its node, not by an
        // assumed slot. 1000 / 0.4329004 is about 2310, which over the elevation of 100 gives the
        // grade 2410.0 expected in the section below.
        for (int j = 1; j <= m.reservoir_count; ++j)
          if (m.reservoirs[j].reservoir_node == 3)
            m.reservoirs[j].reservoir_hgl = 100.0f + 1000.0f / 0.4329004f;
      });
  EXPECT_EQ(r[0], "    1        A        B    -82.6 -1245.6 -0.200E-01 12345.6") << testing::dump(r);
  // 1000.0 would fill the six characters of the pressure column, so the decimal goes and the point
  // stays.
  EXPECT_EQ(r[1], "        C  1  1      0.0000      0.0000         0.00   100.0 1000.") << testing::dump(r);
  // The record is searched for because its position depends on how many title and curve records
  // come before it.
  EXPECT_TRUE(std::find(r.begin(), r.end(),
                        " PRESSURE AT NODE        C SET AT 1000.   (EQUIVALENT TO HGL OF  2410.0)") != r.end())
      << testing::dump(r);
}

// The records of each kind, as the small network gives them.
const Records RESERVOIR_ENTRIES = {
    " RESERVOIR AT NODE        A     ,GRAD CONS=   150.0     FRAC=  0.800",
    "  2. PUMPS IN PARALLEL EACH WITH FOLLOWING H-Q CURVE--",
    // Seven points: five values, then a line of nine blanks and two values.
    "     H     120.00      115.00      110.00      100.00      90.000    ",
    "           75.000      50.000    ",
    "     Q    0.00000E+00  1.0000      2.0000      3.0000      4.0000    ",
    "           5.0000      6.0000    ",
    " ",
    " PRESSURE AT NODE        C SET AT  43.3   (EQUIVALENT TO HGL OF   200.0)",
};
// The 2 is the number of entries, so it covers the reservoir at A and the pressure node C
// together.
const std::string RESERVOIR_TITLE =
    " DATA FOR  2 RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED.";
// Two heading records, then one row for each entry; a later test picks them by index, so their
// order must be kept. For A the total is 105 + 150 = 255.0. C has no pumps, so its PP column is
// blank and its total is its own grade of 200.0.
const Records RESERVOIR_RESULTS = {
    "                             HGL FROM",
    "     NODE TYPE PP     FLOW     PUMPS   TOTAL HGL  PRESSURE",
    // Head of each of two pumps at -10/2: 100 - (-5) = 105 over the grade 150.
    "        A    R  2    -10.0     105.00     255.0       43.3",
    "        C   PN        -2.0       0.00     200.0       43.3",
};
const std::string RESERVOIR_RESULTS_TITLE = " FINAL CONDITIONS AT RESERVOIRS AND PRESSURE NODES";
// A booster whose curve holds no points still prints both rows.
const Records BOOSTER_ENTRIES = {" PIPE   1       1 PUMP(S) IN PARALLEL", "     H   ", "     Q   "};
const std::string BOOSTER_TITLE = " INPUT DATA FOR     1 BOOSTER PUMP STATION(S)";
// The booster adds 30.00 but the change along the pipe is -20.00, the same head loss as in the
// output line of pipe 1. A negative change means that the head rises along the pipe.
const Records BOOSTER_RESULTS = {
    "                  HEAD GENERATED       TOTAL HEAD CHANGE",
    " PIPE      FLOW     BY BOOSTER   PP      ALONG PIPE",
    "    1      10.0          30.00    1          -20.00",
};
const std::string BOOSTER_RESULTS_TITLE = " FINAL ITERATION CONDITIONS OF BOOSTER PUMP STATIONS";
// The associated reservoir node 0 shows as eight blanks.
const Records PRV_ENTRIES = {
    "  PIPE      FROM      TO   CUT OFF  RESISTANCE  ASSOCIATED",
    " NUMBER     NODE     NODE  PRESSURE   FACTOR     RESERVOIR",
    "    3          B        D     40.0   0.500E+00           ",
};
const std::string PRV_TITLE = " INPUT DATA FOR PRESSURE REDUCING VALVES";
// 7^1.8518 is about 36.7, so friction takes 0.37 of the 50.00 between the two ends and leaves
// 49.63 for the valve.
const Records PRV_RESULTS = {
    "                     HEAD LOST     TOTAL HEAD CHANGE",
    " PIPE      FLOW    THROUGH VALVE     ALONG PIPE",
    // 170 - 0.01 x 7^1.8518 - 120.
    "    3       7.0          49.63                   50.00",
};
const std::string PRV_RESULTS_TITLE = " FINAL ITERATION CONDITIONS AT PRESSURE REDUCING VALVES";
// Check valves have this one title for both forms, unlike the other kinds, which have a separate
// title for their results.
const std::string CHECK_TITLE = " CHECK VALVES EXIST ON THE FOLLOWING PIPES--";
// The FLOW heading is expected even where the rows carry no flow.
const Records CHECK_HEADING = {"   PIPE      FROM      TO", "  NUMBER     NODE     NODE      FLOW"};
const std::string CHECK_ROW = "       2        B        C";
// Appended to CHECK_ROW where results are listed. The four blanks at the end belong to the field.
const std::string CHECK_FLOW = "  -2.00000    ";

// The chain starts at the reservoirs and ends with the valves of kind PRVS. One blank comes before
// the first title, two stand between sections, and none follows the last record. The page
// character '1' is passed but does not appear, since this form is not decorated.
TEST(Sections, AllInInputFormStopsBeforeTheCheckValves) {
  const Records r = written([](Session& s) {
    print_sections(s, SectionKind::RESERVOIRS, ListingForm::INPUT, SectionChain::THROUGH_PRVS, '1');
  });
  EXPECT_EQ(r, join({{" ", RESERVOIR_TITLE, " "},
                     RESERVOIR_ENTRIES,
                     {" ", " ", BOOSTER_TITLE, " "},
                     BOOSTER_ENTRIES,
                     {" ", " ", PRV_TITLE, " "},
                     PRV_ENTRIES}));
}

// With no analysis made, the listing has neither asterisks nor page records, although a form feed
// is passed. It differs from the chain above by the check valve section, whose row ends after the
// node names.
TEST(Sections, AutomaticListingBeforeAnyRunKeepsTheCheckValves) {
  const Records r = written([](Session& s) { print_automatic_listing(s, '\f'); },
                            [](Session& s) { s.analysis.analysis_status = ANALYSIS_NONE; });
  EXPECT_EQ(r, join({{" ", RESERVOIR_TITLE, " "},
                     RESERVOIR_ENTRIES,
                     {" ", " ", BOOSTER_TITLE, " "},
                     BOOSTER_ENTRIES,
                     {" ", " ", PRV_TITLE, " "},
                     PRV_ENTRIES,
                     {" ", " ", CHECK_TITLE, " "},
                     CHECK_HEADING,
                     {CHECK_ROW}}));
}

// The page character becomes a record of its own before each kind, but not before the results that
// follow the input part of the same kind. Check valves have a single part, with the flow added to
// the row.
TEST(Sections, AutomaticListingAfterARunIsTheDecoratedReport) {
  const std::string page = "\f";
  const Records r = written([&](Session& s) { print_automatic_listing(s, page[0]); });
  EXPECT_EQ(r, join({{" ", page, STARS, RESERVOIR_TITLE, STARS, " "},
                     RESERVOIR_ENTRIES,
                     {" ", " ", STARS, RESERVOIR_RESULTS_TITLE, STARS, " "},
                     RESERVOIR_RESULTS,
                     {" ", " ", page, STARS, BOOSTER_TITLE, STARS, " "},
                     BOOSTER_ENTRIES,
                     {" ", " ", STARS, BOOSTER_RESULTS_TITLE, STARS, " "},
                     BOOSTER_RESULTS,
                     {" ", " ", page, STARS, PRV_TITLE, STARS, " "},
                     PRV_ENTRIES,
                     {" ", " ", STARS, PRV_RESULTS_TITLE, STARS, " "},
                     PRV_RESULTS,
                     {" ", " ", page, STARS, CHECK_TITLE, STARS, " "},
                     CHECK_HEADING,
                     {CHECK_ROW + CHECK_FLOW}}));
}

// A failed analysis still gives the decorated layout with page records, unlike the state before
// any run. The results sections are left out, and the check valve row has no flow.
TEST(Sections, FailedAnalysisReportKeepsTheInputPartsOnly) {
  const Records r = written([](Session& s) { print_automatic_listing(s, '1'); },
                            [](Session& s) { s.analysis.analysis_status = ANALYSIS_FAILED; });
  EXPECT_EQ(r, join({{" ", "1", STARS, RESERVOIR_TITLE, STARS, " "},
                     RESERVOIR_ENTRIES,
                     {" ", " ", "1", STARS, BOOSTER_TITLE, STARS, " "},
                     BOOSTER_ENTRIES,
                     {" ", " ", "1", STARS, PRV_TITLE, STARS, " "},
                     PRV_ENTRIES,
                     {" ", " ", "1", STARS, CHECK_TITLE, STARS, " "},
                     CHECK_HEADING,
                     {CHECK_ROW}}));
}

// One section kind in one form, with the complete list of records expected for it.
struct SingleKindCase {
  SectionKind kind;
  ListingForm form;
  Records records;
};

// Written as numbers, so a failing case is identified by kind and form without printing its long
// list of records.
void PrintTo(const SingleKindCase& c, std::ostream* os) {
  *os << "kind " << static_cast<int>(c.kind) << " form " << static_cast<int>(c.form);
}

class SingleKindTest : public ::testing::TestWithParam<SingleKindCase> {};

TEST_P(SingleKindTest, OneKindInOneForm) {
  const SingleKindCase& c = GetParam();
  const Records r = written(
      [&](Session& s) { print_sections(s, c.kind, c.form, SectionChain::SINGLE, '1'); });
  EXPECT_EQ(r, c.records);
}

// Four kinds in two forms make the eight cases. A section printed alone has one blank in front and
// none behind. The REPORT form, which joins input and results, is tested separately below.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SingleKindTest,
    ::testing::Values(
        SingleKindCase{SectionKind::RESERVOIRS, ListingForm::INPUT,
                       join({{" ", RESERVOIR_TITLE, " "}, RESERVOIR_ENTRIES})},
        SingleKindCase{SectionKind::RESERVOIRS, ListingForm::OUTPUT,
                       join({{" ", RESERVOIR_RESULTS_TITLE, " "}, RESERVOIR_RESULTS})},
        SingleKindCase{SectionKind::BOOSTERS, ListingForm::INPUT,
                       join({{" ", BOOSTER_TITLE, " "}, BOOSTER_ENTRIES})},
        SingleKindCase{SectionKind::BOOSTERS, ListingForm::OUTPUT,
                       join({{" ", BOOSTER_RESULTS_TITLE, " "}, BOOSTER_RESULTS})},
        SingleKindCase{SectionKind::PRVS, ListingForm::INPUT, join({{" ", PRV_TITLE, " "}, PRV_ENTRIES})},
        SingleKindCase{SectionKind::PRVS, ListingForm::OUTPUT,
                       join({{" ", PRV_RESULTS_TITLE, " "}, PRV_RESULTS})},
        SingleKindCase{SectionKind::CHECK_VALVES, ListingForm::INPUT,
                       join({{" ", CHECK_TITLE, " "}, CHECK_HEADING, {CHECK_ROW}})},
        // The FLOW column is the flow of the pipe carrying the valve.
        SingleKindCase{SectionKind::CHECK_VALVES, ListingForm::OUTPUT,
                       join({{" ", CHECK_TITLE, " "}, CHECK_HEADING, {CHECK_ROW + CHECK_FLOW}})}));

TEST(Sections, EmptyKindSaysSoAloneAndIsSilentInAChain) {
  // Only the count is set to zero and the station stays in its table, so the listing has to go by
  // the count.
  auto no_boosters = [](Session& s) { s.model.booster_count = 0; };
  EXPECT_EQ(written([](Session& s) {
              print_sections(s, SectionKind::BOOSTERS, ListingForm::INPUT, SectionChain::SINGLE, '1');
            }, no_boosters),
            (Records{" " + A1 + "THERE ARE NONE OF THESE TO OUTPUT."}));
  // The skipped boosters print no message, yet two blanks come before the PRV title where a first
  // section has one. The reservoirs are absent because the chain begins at the kind it is given.
  EXPECT_EQ(written([](Session& s) {
              print_sections(s, SectionKind::BOOSTERS, ListingForm::INPUT,
                             SectionChain::THROUGH_PRVS, '1');
            }, no_boosters),
            join({{" ", " ", PRV_TITLE, " "}, PRV_ENTRIES}));
}

TEST(Sections, DerivedValuesWithoutPumpsOrValveFlow) {
  // A count of 0 pumps counts as one pump, as in the analysis; a PRV pipe with reverse
  // flow: no head lost in the valve; a reservoir whose curve holds no points: no pump
  // line and no curve rows.
  const Records r = written(
      [](Session& s) {
        // Alone in REPORT form, the section has one blank between its input and its results, where
        // the automatic listing has two.
        print_sections(s, SectionKind::RESERVOIRS, ListingForm::REPORT, SectionChain::SINGLE, '1');
        print_sections(s, SectionKind::BOOSTERS, ListingForm::OUTPUT, SectionChain::SINGLE, '1');
        print_sections(s, SectionKind::PRVS, ListingForm::OUTPUT, SectionChain::SINGLE, '1');
      },
      [](Session& s) {
        // The whole flow of -10 then goes to one pump: 100 - (-10) = 110, and 110 + 150 = 260.0.
        // The PP column still shows the stored 0.
        s.model.reservoirs[1].source_pump_count = 0.0f;
        // This removes the points from the listing but not the pump head, which is still expected
        // as 110.00, so the head does not depend on these points.
        s.model.curves[RESERVOIR_CURVE][1].curve_point_count = 0;
        s.model.boosters[1].booster_pump_count = 0.0f;
        // Only the flow is reversed and the stored head loss is left alone, so the change along
        // the pipe stays at 50.00 while the loss in the valve becomes 0.00.
        s.analysis.pipe_flow[3] = -7.0f;
      });
  // Unchanged records are taken by index from the shared lists, and only the rows that differ are
  // written out. The pressure at A stays at 43.3 although its total rises from 255.0 to 260.0, so
  // that column is not derived from the listed total.
  EXPECT_EQ(r, join({{" ", "1", STARS, RESERVOIR_TITLE, STARS, " ",
                      " RESERVOIR AT NODE        A     ,GRAD CONS=   150.0     FRAC=  0.800", " ",
                      RESERVOIR_ENTRIES.back(), " ", STARS, RESERVOIR_RESULTS_TITLE, STARS, " ",
                      RESERVOIR_RESULTS[0], RESERVOIR_RESULTS[1],
                      "        A    R  0    -10.0     110.00     260.0       43.3",
                      RESERVOIR_RESULTS[3]},
                     {" ", BOOSTER_RESULTS_TITLE, " ", BOOSTER_RESULTS[0], BOOSTER_RESULTS[1],
                      "    1      10.0          30.00    0          -20.00"},
                     {" ", PRV_RESULTS_TITLE, " ", PRV_RESULTS[0], PRV_RESULTS[1],
                      "    3      -7.0           0.00                   50.00"}}));
}

}  // namespace
}  // namespace korvan
