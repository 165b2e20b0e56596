#pragma once
// Failure kinds. Every failure the module raises itself is an `Exception`
// (kind name "Exception") with a fixed Portuguese message; the kinds below it
// stand for the run-time library's own failures and keep their own names,
// which the error box shows.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace varelo {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& mensagem) : std::runtime_error(mensagem) {}
    virtual std::string KindName() const { return "Exception"; }
};

// A file that cannot be created, opened, read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
    std::string KindName() const override { return "EInOutError"; }
};

// A text that is not a number or a date of the expected form.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    std::string KindName() const override { return "EConvertError"; }
};

// "Não foi possível <acao> o arquivo "<caminho>": <the system's message for erro>".
EInOutError ErroDeArquivo(const std::string& acao, const std::filesystem::path& caminho, int erro);

// An index outside a list.
class EArgumentOutOfRangeException : public Exception {
public:
    using Exception::Exception;
    std::string KindName() const override { return "EArgumentOutOfRangeException"; }
};

// The silent abort: a handler that has told the operator itself stops with it;
// nobody reports it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    std::string KindName() const override { return "EAbort"; }
};

// The kind name of any failure: ours by `KindName`, others by their C++ type.
std::string KindNameOf(const std::exception& e);

// The message of any failure as the operator reads it. The run-time library's
// out-of-memory failure says only "std::bad_alloc"; it gets a sentence.
std::string MensagemDe(const std::exception& e);
inline constexpr const char* MensagemMemoriaInsuficiente = "Memória insuficiente para concluir a operação";

}  // namespace varelo
