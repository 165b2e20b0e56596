#pragma once
// The small controller through which the login window validates a name and
// password and reaches the operator record.
#include "model/Model.Orbel.Usuario.h"

#include <memory>
#include <string>

namespace varelo {

class IControllerLogin {
public:
    virtual ~IControllerLogin() = default;
    // The operator record itself (no copy): the caller may read and write it.
    virtual TModelOrbelUsuario& Usuario() = 0;
    // Tries a login; true once the operator was found with an allowed title.
    // Failures of the query reach the caller.
    virtual bool Validar(const std::string& AUsuario, const std::string& ASenha) = 0;
};

class TControllerLogin : public IControllerLogin, public std::enable_shared_from_this<TControllerLogin> {
public:
    TControllerLogin();
    ~TControllerLogin() override;
    static std::shared_ptr<IControllerLogin> New();

    TModelOrbelUsuario& Usuario() override;
    bool Validar(const std::string& AUsuario, const std::string& ASenha) override;

private:
    std::unique_ptr<TModelOrbelUsuario> FUsuario;
};

}  // namespace varelo
