#pragma once
// Writes an IMendes sheet of N product lines (plus the header) with
// libxlsxwriter: 42 columns with accented texts, numbers and three date columns,
// as IMendes exports them.
#include <cstdint>
#include <string>

namespace varelo::bench {

void GerarPlanilhaIMendes(const std::string& arquivo, int64_t linhas);

}  // namespace varelo::bench
