// The constants of the two friction laws: the exponent n of the head loss R |q|^n, the
// powers the iteration derives from it, and the terms of the resistance R. The laws
// themselves (resistance, loss and slope) are in model/laws.h; the model's unit set-up
// copies the powers of the job's formula into the model.
#pragma once

namespace korvan {

struct FrictionLaw {
  double exponent;        // n of the loss R |q|^n
  float power_less_one;   // n - 1: the slope R |q|^(n-1)
  float power_inverse;    // 1 / n: the loop equations' slopes are the derivative over n
  double constant;        // of the resistance, in the base units (feet, cfs)
  double diameter_power;  // of the diameter in the resistance
};

// Hazen-Williams: R = 10500 L / (C D^2.63)^1.8518, C the roughness coefficient.
inline constexpr FrictionLaw HAZEN_WILLIAMS_LAW{1.8518, 0.8518f, 0.5400151f, 10500.0, 2.63};
// Manning: R = 16100 * 12^(16/3) n^2 L / D^5.3333, n the roughness coefficient; the
// constant is not a literal, manning_resistance_constant() gives it.
inline constexpr FrictionLaw MANNING_LAW{2.0, 1.0f, 0.5f, 16100.0, 5.3333};

}  // namespace korvan
