#pragma once
// Owners of MariaDB Connector/C's handles, for the driver and its array
// paths: each handle is given back once, by its owner's destructor, on every
// way out of a scope, a throw included.
#include <mysql.h>

#include <memory>

namespace varelo::db {

struct TFecharMysql {
    void operator()(MYSQL* m) const { mysql_close(m); }
};
struct TFecharComando {
    void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};
struct TLiberarResultado {
    void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};

using TMysql = std::unique_ptr<MYSQL, TFecharMysql>;
using TMysqlComando = std::unique_ptr<MYSQL_STMT, TFecharComando>;
using TMysqlResultado = std::unique_ptr<MYSQL_RES, TLiberarResultado>;

}  // namespace varelo::db
