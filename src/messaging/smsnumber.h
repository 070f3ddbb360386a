#pragma once

#include <QString>

namespace pv {

// A mobile number as the gateways take it (ValidarMovil): only "+" and the digits of what was
// typed, in order. Nine characters make a national mobile number, which must start with 6; more
// make a number with its international prefix, with or without "+". Empty when the number cannot
// be used; with `showMessages` the user is told why (caption "Info SMS").
QString ValidarMovil(const QString& number, bool showMessages);

} // namespace pv
