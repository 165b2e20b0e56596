#pragma once
// The floor of every workbook read: inflating xl/worksheets/sheet1.xml and
// running expat over it with empty handlers. Returns the elements seen.
#include <cstddef>
#include <string>

size_t SomenteInflarEParsear(const std::string& arquivo);
