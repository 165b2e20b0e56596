#pragma once
// Named parameters (":nome") in a statement text, turned into the positional
// placeholders "?" of both servers. Quoted texts, quoted names and comments
// are left untouched, so a ":" inside them is not a parameter.
#include <string>
#include <string_view>
#include <vector>

namespace varelo::db {

struct TSqlPreparado {
    std::string Sql;                      // with "?" in place of each parameter
    std::vector<std::string> Parametros;  // names in order of occurrence, upper-case
};

TSqlPreparado ConverterParametros(std::string_view sql);

}  // namespace varelo::db
