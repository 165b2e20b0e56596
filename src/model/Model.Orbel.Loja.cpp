#include "model/Model.Orbel.Loja.h"

// Plain record: everything lives in the header.
