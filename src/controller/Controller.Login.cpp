#include "controller/Controller.Login.h"

namespace varelo {

TControllerLogin::TControllerLogin() : FUsuario(std::make_unique<TModelOrbelUsuario>()) {}
TControllerLogin::~TControllerLogin() = default;

std::shared_ptr<IControllerLogin> TControllerLogin::New() { return std::make_shared<TControllerLogin>(); }

TModelOrbelUsuario& TControllerLogin::Usuario() { return *FUsuario; }

bool TControllerLogin::Validar(const std::string& AUsuario, const std::string& ASenha) {
    return FUsuario->Login(AUsuario, ASenha).Validado();
}

}  // namespace varelo
