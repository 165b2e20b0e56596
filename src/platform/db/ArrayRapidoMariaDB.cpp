#include "db/ArrayRapidoInterno.h"

namespace varelo::db {

bool ExecutarArrayMariaDB(TConexao&, std::string_view, const TArrayParametros&, const TOpcoesArrayRapido&,
                          std::optional<size_t>&) {
    return false;
}

}  // namespace varelo::db
