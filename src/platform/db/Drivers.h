#pragma once
// The two drivers behind TConexao::Abrir.
#include "platform/db/Conexao.h"

#include <memory>

namespace varelo::db {

std::unique_ptr<TConexao> AbrirMariaDB(const TParametrosConexao& parametros);
std::unique_ptr<TConexao> AbrirFirebird(const TParametrosConexao& parametros);

// Values of one parameter row in the statement's placeholder order; raises
// EFDException naming a parameter that has no value.
template <typename Fonte>
std::vector<const TValor*> OrdenarParametros(const std::vector<std::string>& nomes, Fonte&& procurar) {
    std::vector<const TValor*> r;
    r.reserve(nomes.size());
    for (const auto& n : nomes) {
        const TValor* v = procurar(n);
        if (!v) throw EFDException("Parâmetro '" + n + "' sem valor");
        r.push_back(v);
    }
    return r;
}

}  // namespace varelo::db
