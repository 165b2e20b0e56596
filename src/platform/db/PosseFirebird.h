#pragma once
// Owners of the Firebird client's interfaces, for the driver and for the
// programs that create databases with it (the demo ERP): each reference is
// given back once, by its owner, on every way out of a scope, a throw
// included.
#include <firebird/Interface.h>

#include <utility>

namespace varelo::db {

// How an owner gives its reference back: reference-counted interfaces are
// released, disposable ones (status vectors, parameter-block builders)
// disposed.
struct TLiberar {
    template <typename I>
    void operator()(I* o) const {
        o->release();
    }
};
struct TDescartar {
    template <typename I>
    void operator()(I* o) const {
        o->dispose();
    }
};

// The one reference we hold to an interface of the client library, given
// back by the destructor on every way out of a scope.
//
// Ownership in Firebird 3's interface: a commit, rollback, close, free or
// detach that succeeds releases the interface itself, and a rollback or
// detach that meets a dead connection counts as a success. After a failure
// the reference is still ours. So such calls go through Encerrar or
// Concluir, which let go of the reference after a success; releasing it
// after a success frees it twice.
template <typename I, typename Devolver = TLiberar>
class TReferencia {
public:
    TReferencia() = default;
    explicit TReferencia(I* p) : FP(p) {}
    ~TReferencia() { Reset(); }
    TReferencia(TReferencia&& outra) noexcept : FP(std::exchange(outra.FP, nullptr)) {}
    TReferencia& operator=(TReferencia&& outra) noexcept {
        if (this != &outra) Reset(std::exchange(outra.FP, nullptr));
        return *this;
    }
    TReferencia(const TReferencia&) = delete;
    TReferencia& operator=(const TReferencia&) = delete;

    I* Get() const { return FP; }
    I* operator->() const { return FP; }
    explicit operator bool() const { return FP != nullptr; }

    // Gives the reference held back, and holds `p` instead.
    void Reset(I* p = nullptr) {
        if (I* antigo = std::exchange(FP, p)) Devolver{}(antigo);
    }

    // Ends the object with `chamada` (rollback, close, free, detach): the
    // reference is gone afterwards either way, given back here when the call
    // failed, and the failure is raised.
    template <typename F>
    void Encerrar(F&& chamada) {
        I* o = std::exchange(FP, nullptr);
        try {
            chamada(o);
        } catch (...) {
            Devolver{}(o);
            throw;
        }
    }

    // The same, for clean-up paths that must not fail: a failure is dropped.
    template <typename F>
    void EncerrarEmSilencio(F&& chamada) {
        if (!FP) return;
        try {
            Encerrar(std::forward<F>(chamada));
        } catch (const Firebird::FbException&) {
        }
    }

    // Ends the object with `chamada` (a commit) only when the call succeeds:
    // after a failure the reference is still held, for a rollback.
    template <typename F>
    void Concluir(F&& chamada) {
        chamada(FP);
        FP = nullptr;
    }

private:
    I* FP = nullptr;
};

}  // namespace varelo::db
