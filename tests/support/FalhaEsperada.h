#pragma once
// Tests of failures without a hand-written try/catch around the call: what a
// call must raise, its kind name and its message, for the checks that follow.
// {fmt}'s EXPECT_THROW_MSG (test/gtest-extra.h) is the model.
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <exception>
#include <source_location>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace varelo::teste {

// What a failure said: its kind name as the error box shows it (KindNameOf)
// and its message.
struct TFalha {
    std::string Tipo;
    std::string Mensagem;
};

// The failure being handled, in words, for a test that expected the kind
// `esperado` and got another.
std::string DescreverFalhaAtual(const std::type_info& esperado);
// A C++ type's name as written in the code.
std::string NomeDoTipo(const std::type_info& tipo);

// Runs `chamada`, which must raise an E (or a kind derived from E), and gives
// what that failure said. A call that raises nothing or another kind fails the
// test at the caller's line and gives an empty TFalha, so that the checks on
// it fail too and show what was expected.
template <class E = std::exception, class F>
TFalha FalhaDe(F&& chamada, std::source_location local = std::source_location::current()) {
    static_assert(std::is_base_of_v<std::exception, E>, "E must be a std::exception");
    try {
        std::forward<F>(chamada)();
    } catch (const E& e) {
        return {KindNameOf(e), e.what()};
    } catch (...) {
        ADD_FAILURE_AT(local.file_name(), static_cast<int>(local.line()))
            << "A chamada levantou outro tipo de falha; " << DescreverFalhaAtual(typeid(E));
        return {};
    }
    ADD_FAILURE_AT(local.file_name(), static_cast<int>(local.line()))
        << "A chamada não levantou falha alguma; esperava " << NomeDoTipo(typeid(E));
    return {};
}

}  // namespace varelo::teste

// The statement must raise a `tipo` (or a kind derived from it) whose message
// is exactly `mensagem`. Takes `<<` for context, as EXPECT_EQ does.
#define EXPECT_THROW_MSG(instrucao, tipo, mensagem) \
    EXPECT_EQ(::varelo::teste::FalhaDe<tipo>([&] { instrucao; }).Mensagem, mensagem)
