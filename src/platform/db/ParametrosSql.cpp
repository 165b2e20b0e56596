#include "platform/db/ParametrosSql.h"

namespace varelo::db {

namespace {
bool InicioNome(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool ParteNome(char c) { return InicioNome(c) || (c >= '0' && c <= '9') || c == '$'; }
}  // namespace

TSqlPreparado ConverterParametros(std::string_view sql) {
    TSqlPreparado r;
    r.Sql.reserve(sql.size());
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            // Quoted text or name: copied to its closing quote (a doubled
            // quote stays inside; a backslash escapes in MySQL texts).
            size_t j = i + 1;
            while (j < n) {
                // A backslash skips the next character only in single-quoted and backquoted texts;
                // inside double quotes it is an ordinary character.
                if (sql[j] == '\\' && c != '"' && j + 1 < n) {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote takes the rest of the statement, copied as it stands.
            j = j < n ? j + 1 : n;
            r.Sql.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            j = j == std::string_view::npos ? n : j;
            r.Sql.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            j = j == std::string_view::npos ? n : j + 2;
            r.Sql.append(sql.substr(i, j - i));
            i = j;
        } else if (c == ':' && i + 1 < n && InicioNome(sql[i + 1]) && !(i > 0 && sql[i - 1] == ':')) {
            size_t j = i + 1;
            while (j < n && ParteNome(sql[j])) ++j;
            // ":cod_1" yields "COD_1". A name used twice is pushed twice, one entry for each "?".
            std::string nome(sql.substr(i + 1, j - i - 1));
            for (char& ch : nome)
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            r.Parametros.push_back(std::move(nome));
            r.Sql.push_back('?');
            i = j;
        } else {
            r.Sql.push_back(c);
            ++i;
        }
    }
    return r;
}

}  // namespace varelo::db
