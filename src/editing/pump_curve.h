// The pump head law and its least-squares fit to measured (H, Q) points. The fit knows
// nothing of the network: points in, coefficients out, and the R**2 warning to the console.
#pragma once

namespace korvan {

class Output;

// Pump kinds; the code is the number of coefficients of the head law.
constexpr int RESERVOIR_PUMP = 4;   // cubic, four coefficients
constexpr int BOOSTER_PUMP = 5;     // quartic, five coefficients
// Constant coefficient left by a fit that could not be computed.
constexpr float FAILED_FIT = -100.0f;

// Fits the head law to n points; writes the R**2 warning line to out when the fit is poor.
// Returns false when no fit could be computed (coefficients[0] is then FAILED_FIT).
// coefficients holds `kind` values, the constant first; all of them are written. The
// degree is lowered to fit the points: it stays below the number of distinct flows.
bool fit_pump_curve(Output& out, int kind, const float* heads, const float* flows, int n,
                    float* coefficients);

}  // namespace korvan
