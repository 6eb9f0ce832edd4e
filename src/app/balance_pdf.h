// The balance report as a PDF: the table of figures over as many landscape pages as it needs,
// the students outside the classes, and the chart of the class means of one score.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/balance.h"

namespace qv::app {

// The bytes of the file, or nothing and a reason (GBK). Needs the running QApplication (the
// chart is drawn by Qt Charts).
std::vector<uint8_t> balancePdf(const report::BalanceReport& report, int score, std::string& why);

}  // namespace qv::app
