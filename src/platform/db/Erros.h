#pragma once
// Failures of the database layer. The servers' own failures keep kind names of
// their own and carry the server's message unchanged.
#include "platform/Exceptions.h"

#include <string>

namespace varelo::db {

// A failure of the layer itself: a parameter without value, an unknown driver,
// a statement used after its connection closed.
class EFDException : public Exception {
public:
    using Exception::Exception;
    std::string KindName() const override { return "EFDException"; }
};

// An error reported by a MySQL-protocol server or its client library.
class EMySQLNativeException : public Exception {
public:
    EMySQLNativeException(const std::string& mensagem, unsigned codigo, std::string sqlState)
        : Exception(mensagem), FCodigo(codigo), FSqlState(std::move(sqlState)) {}
    std::string KindName() const override { return "EMySQLNativeException"; }
    unsigned Codigo() const { return FCodigo; }
    const std::string& SqlState() const { return FSqlState; }

private:
    unsigned FCodigo;
    std::string FSqlState;
};

// An error reported by a Firebird server or its client library.
class EIBNativeException : public Exception {
public:
    EIBNativeException(const std::string& mensagem, long codigo) : Exception(mensagem), FCodigo(codigo) {}
    std::string KindName() const override { return "EIBNativeException"; }
    // The first error code of the status vector (isc_...).
    long Codigo() const { return FCodigo; }

private:
    long FCodigo;
};

}  // namespace varelo::db
