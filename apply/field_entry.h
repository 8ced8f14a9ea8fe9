#pragma once

#include <array>
#include <string>

#include "apply/field_table.h"
#include "apply/services.h"

namespace apply {

// The sixteen answers in field-table order, each exactly as typed.
using ApplicationAnswers = std::array<std::string, std::tuple_size_v<FieldTable>>;

// Reads the sixteen answers on the drawn form, each from column 21 of its row,
// and shows each finished answer again in white.
ApplicationAnswers field_entry(Services& services);

}  // namespace apply
