// The consistency rules of the network model, checked all at once: live and free slots,
// counts and high-water marks, the pipe ends counted at every node, dense element
// tables with cleared rows past their counts, curve slots, and the name table. Used by
// tests and fuzz targets after every change they make.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/network.h"

namespace korvan {

// A description of each rule the model breaks, in the order checked; at most `limit`.
std::vector<std::string> model_violations(const Model& model, std::size_t limit = 1000);
// The first rule the model breaks, or an empty text when it keeps them all.
std::string first_model_violation(const Model& model);

}  // namespace korvan
